/*
 * Tests the generic list screen TfPadCad through a small subclass over the table teste. It covers
 * the toolbar and grid layout, sorting by header clicks, which actions are enabled in each row
 * state, deleting and saving against the database, closing with Esc, and the five export actions.
 * initTestCase creates the table once and counts every statement the connection runs through an
 * observer. init restores the same four rows before each test and clears the dialog record and the
 * counter. Dialogs run scripted: answers and save paths are queued beforehand, and the messages
 * shown are recorded for comparison.
 */
#include "screens/base/uPadCad.h"
#include "support/TestDb.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

// A small list screen over the table "teste", keyed by (id, empresa).
class TfTeste : public TfPadCad {
public:
    // Binds the row set to the connection and table and declares the composite key, so updates and
    // deletes address (id, empresa). It also lays out three grid columns and makes visible the
    // save, cancel and delete actions that a bare TfPadCad hides.
    explicit TfTeste(db::Connection* conn)
    {
        cdsCad.setConnection(conn);
        cdsCad.setTable("teste");
        cdsCad.setKeyFields({"id", "empresa"});
        grCad->setColumns({{"Código", "id", true, 60},
                           {"Nome", "nome", true, 200},
                           {"Valor", "valor", true, 90}});
        acSalvar->setVisible(true);
        acCancelar->setVisible(true);
        acExcluir->setVisible(true);
    }
    // Loads rows with the given filter, by default company 1 only, ordered by id, so a fresh list
    // reads CARLA, ANA, BRUNO.
    void abrir(const QString& where = "where empresa = 1") { cdsCad.open("select * from teste " + where + " order by id"); }
    // Reads nome from every loaded row in the row set's current order, so tests can check sorting
    // without reading the grid.
    QStringList nomes()
    {
        QStringList out;
        for (int r = 0; r < cdsCad.rowCount(); ++r) out << cdsCad.value(r, "nome").toString();
        return out;
    }
};

} // namespace

class TestPadCad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void window();
    void sortingCycles();
    void enablingByState();
    void emptyListActions();
    void excluir();
    void salvarAndFailedApply();
    void closingDropsChanges();
    void exports_data();
    void exports();

private:
    // Number of statements run since the last reset of m_statements.
    int statements() const { return m_statements; }
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<db::Connection> m_conn;
    // Incremented by the observer set in initTestCase; tests zero it to prove an action sent no
    // SQL.
    int m_statements = 0;
};

void TestPadCad::initTestCase()
{
    // Dialogs record instead of blocking; this must be set before any screen can show one.
    Dialogs::setScripted(true);
    m_db = std::make_unique<TestDb>("padcad");
    m_db->runSql("create table teste (id int not null, empresa int not null, nome varchar(40), "
                 "valor decimal(18,4), primary key (id, empresa))");
    m_conn = m_db->connect();
    m_conn->setObserver([this](const db::StatementEvent&) { ++m_statements; });
}

void TestPadCad::init()
{
    // Deleting and reinserting keeps rows removed or added by earlier tests from leaking in. The
    // company-2 row with id 1 exists to prove that the key is composite.
    m_conn->exec("delete from teste");
    m_conn->exec("insert into teste values (1, 1, 'CARLA', 10), (2, 1, 'ANA', 30.5), (3, 1, 'BRUNO', 20), "
                 "(1, 2, 'OUTRA EMPRESA', 1)");
    Dialogs::clearRecorded();
    // Zeroed after the setup SQL, so only statements issued by the test itself are counted.
    m_statements = 0;
}

void TestPadCad::window()
{
    TfTeste f(m_conn.get());
    QCOMPARE(f.windowTitle(), QStringLiteral("Cadastro"));

    // Describes the subclass's toolbar the same way as the base's below: separators become "|" and
    // hidden actions get "(oculto)". Only the visible delete action is checked at the end.
    QStringList bar;
    for (QAction* a : f.tbCadastro->actions())
        bar << (a->isSeparator() ? QStringLiteral("|") : a->text()) + (a->isVisible() ? "" : "(oculto)");
    TfPadCad base;
    QStringList baseBar;
    for (QAction* a : base.tbCadastro->actions())
        baseBar << (a->isSeparator() ? QStringLiteral("|") : a->text()) + (a->isVisible() ? "" : "(oculto)");
    // On the bare screen the separator between Excluir and Imprimir is hidden along with them,
    // while the separator before Fechar stays visible.
    QCOMPARE(baseBar, (QStringList{"&Novo", "&Editar", "&Salvar(oculto)", "&Cancelar(oculto)", "E&xcluir(oculto)",
                                   "|(oculto)", "&Imprimir(oculto)", "|", "&Fechar"}));
    QCOMPARE(base.tbCadastro->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // All seven toolbar actions carry the same category property value.
    for (QAction* a : {base.acNovo, base.acEditar, base.acSalvar, base.acCancelar, base.acExcluir, base.acImprimir,
                       base.acFechar})
        QCOMPARE(a->property(TfPadCad::CategoryProperty).toString(), QStringLiteral("Cadastro"));

    QStringList menu;
    for (QAction* a : base.pmGrid->actions()) menu << a->text();
    QCOMPARE(menu, QStringList{"Exportar"});
    QStringList exports;
    for (QAction* a : base.mnExportar->actions()) {
        exports << a->text();
        QCOMPARE(a->property(TfPadCad::CategoryProperty).toString(), QStringLiteral("Exportar"));
    }
    QCOMPARE(exports, (QStringList{"Exportar CSV", "Exportar XML", "Exportar Excel", "Exportar Word",
                                   "Exportar HTML"}));

    QCOMPARE(base.Panel1->height(), 120);
    QCOMPARE(base.btPesquisar->text(), QStringLiteral("&Pesquisar"));
    QVERIFY(base.btPesquisar->font().bold());
    QCOMPARE(base.grCad->rowHeight(), 20);
    QCOMPARE(base.grCad->titleHeight(), 17);
    QCOMPARE(base.grCad->horizontalHeader()->minimumSectionSize(), 20);
    QVERIFY(base.grCad->horizontalHeader()->sectionsMovable());
    QVERIFY(base.grCad->alternatingRowColors());
    QVERIFY(bar.contains("E&xcluir"));
}

void TestPadCad::sortingCycles()
{
    TfTeste f(m_conn.get());
    f.abrir();
    // Moves the cursor to the last row before each header click, so the later checks that
    // current() is 0 show that sorting returns the cursor to the first row. The signal is emitted
    // directly, as the header emits it on a click.
    auto click = [&](const QString& field) {
        f.cdsCad.setCurrent(f.cdsCad.rowCount() - 1);
        emit f.grCad->horizontalHeader()->sectionClicked(f.grCad->columnOf(field));
    };
    // Zeroed after loading, so the sorting below must reorder the loaded rows without querying
    // again.
    m_statements = 0;

    // A first click on a field sorts it descending, giving CARLA, BRUNO, ANA.
    click("nome");
    QCOMPARE(f.nomes(), (QStringList{"CARLA", "BRUNO", "ANA"}));
    QCOMPARE(f.Ascending, false);
    QCOMPARE(f.grCad->sortField(), QStringLiteral("nome"));
    QVERIFY(!f.grCad->sortAscending());
    QVERIFY(f.grCad->isTitleBold("nome"));
    QCOMPARE(f.cdsCad.current(), 0);

    // A second click on the same field flips it to ascending.
    click("nome");
    QCOMPARE(f.nomes(), (QStringList{"ANA", "BRUNO", "CARLA"}));
    QVERIFY(f.Ascending);
    QVERIFY(f.grCad->sortAscending());
    QVERIFY(f.grCad->isTitleBold("nome"));
    QCOMPARE(f.cdsCad.current(), 0);

    // Switching to another field starts descending again: 30.5 (ANA), 20 (BRUNO), 10 (CARLA). The
    // bold title moves to the new column.
    click("valor");
    QCOMPARE(f.nomes(), (QStringList{"ANA", "BRUNO", "CARLA"}));   // 30.5, 20, 10
    QCOMPARE(f.Ascending, false);
    QCOMPARE(f.grCad->sortField(), QStringLiteral("valor"));
    QVERIFY(!f.grCad->sortAscending());
    QVERIFY(f.grCad->isTitleBold("valor"));
    QVERIFY(!f.grCad->isTitleBold("nome"));

    // Ascending by valor gives 10, 20, 30.5, that is CARLA, BRUNO, ANA.
    click("valor");
    QCOMPARE(f.nomes(), (QStringList{"CARLA", "BRUNO", "ANA"}));
    QCOMPARE(f.cdsCad.rowCount(), 3);
    QCOMPARE(statements(), 0);
}

void TestPadCad::enablingByState()
{
    TfTeste f(m_conn.get());
    f.abrir();
    // Order Novo, Editar, Excluir, Salvar, Cancelar: "11100" is the browse pattern and "00011" the
    // editing pattern.
    auto enabled = [&] {
        QString s;
        for (QAction* a : {f.acNovo, f.acEditar, f.acExcluir, f.acSalvar, f.acCancelar}) s += a->isEnabled() ? "1" : "0";
        return s;
    };
    QCOMPARE(enabled(), QStringLiteral("11100"));
    f.acNovo->trigger();
    QCOMPARE(f.cdsCad.state(), db::RowState::Insert);
    QCOMPARE(enabled(), QStringLiteral("00011"));
    f.acCancelar->trigger();
    QCOMPARE(f.cdsCad.state(), db::RowState::Browse);
    QCOMPARE(enabled(), QStringLiteral("11100"));
    f.acEditar->trigger();
    QCOMPARE(f.cdsCad.state(), db::RowState::Edit);
    QCOMPARE(enabled(), QStringLiteral("00011"));
    // Saving an edit with no value changed returns to browse and shows no message.
    f.acSalvar->trigger();
    QCOMPARE(enabled(), QStringLiteral("11100"));
    QVERIFY(Dialogs::messages().isEmpty());
}

void TestPadCad::emptyListActions()
{
    TfTeste f(m_conn.get());
    // Company 99 has no rows, so both actions must refuse with a message and leave the row set in
    // browse.
    f.abrir("where empresa = 99");
    f.acEditar->trigger();
    f.acExcluir->trigger();
    QCOMPARE(Dialogs::messages(), (QStringList{"Nenhum registro selecionado!", "Nenhum registro selecionado!"}));
    QCOMPARE(f.cdsCad.state(), db::RowState::Browse);
}

void TestPadCad::excluir()
{
    TfTeste f(m_conn.get());
    f.abrir();
    f.cdsCad.locate("id", 1);

    // A declined confirmation keeps the row both in the list and in the table, which still has 4
    // rows counting company 2.
    Dialogs::queueAnswer(false);
    f.acExcluir->trigger();
    QCOMPARE(Dialogs::messages(), QStringList{"Excluir Registro?"});
    QCOMPARE(f.cdsCad.rowCount(), 3);
    QCOMPARE(m_conn->scalar("select count(*) from teste").toInt(), 4);

    // An accepted confirmation removes the row and applies the deletion at once, leaving nothing
    // pending.
    Dialogs::queueAnswer(true);
    f.acExcluir->trigger();
    QCOMPARE(f.cdsCad.rowCount(), 2);
    QVERIFY(!f.cdsCad.hasChanges());
    // Only the row of company 1 went: the key is (id, empresa).
    QCOMPARE(m_conn->scalar("select group_concat(concat(id, '/', empresa) order by id, empresa) from teste").toString(),
             QStringLiteral("1/2,2/1,3/1"));
}

void TestPadCad::salvarAndFailedApply()
{
    TfTeste f(m_conn.get());
    // With id > 1 only ANA and BRUNO load, so the row set cannot see the clash with (1, 1); only
    // the database rejects it.
    f.abrir("where empresa = 1 and id > 1");
    f.acNovo->trigger();
    f.cdsCad.setValue("id", 4);
    f.cdsCad.setValue("empresa", 1);
    f.cdsCad.setValue("nome", "DIEGO");
    f.acSalvar->trigger();
    QCOMPARE(m_conn->scalar("select nome from teste where id = 4 and empresa = 1").toString(), QStringLiteral("DIEGO"));
    QVERIFY(!f.cdsCad.hasChanges());

    // (1, 1) exists but is not in the list: the insert fails on the key.
    f.acNovo->trigger();
    f.cdsCad.setValue("id", 1);
    f.cdsCad.setValue("empresa", 1);
    f.cdsCad.setValue("nome", "DUPLICADO");
    f.acSalvar->trigger();
    // The failed apply shows exactly one error dialog. The insert stays pending, the row set
    // returns to browse, and Novo is enabled again.
    const auto rec = Dialogs::recorded();
    QCOMPARE(rec.size(), 1);
    QCOMPARE(rec[0].kind, QStringLiteral("error"));
    QVERIFY(f.cdsCad.hasChanges());                      // still pending, can be fixed and saved again
    QCOMPARE(f.cdsCad.state(), db::RowState::Browse);
    QVERIFY(f.acNovo->isEnabled());
    QCOMPARE(m_conn->scalar("select nome from teste where id = 1 and empresa = 1").toString(), QStringLiteral("CARLA"));
}

void TestPadCad::closingDropsChanges()
{
    TfTeste f(m_conn.get());
    // Shown first so that closing by Esc can be observed through isVisible.
    f.show();
    f.abrir();
    f.cdsCad.edit();
    f.cdsCad.setValue("nome", "ALTERADA");
    // post only records the change in the row set; nothing is sent until an apply.
    QVERIFY(f.cdsCad.post());
    QVERIFY(f.cdsCad.hasChanges());
    m_statements = 0;
    // Esc on the grid closes the window, closes the row set and discards the pending change
    // without any SQL, so the table keeps the original name.
    QTest::keyClick(f.grCad, Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    QVERIFY(!f.cdsCad.isActive());
    QVERIFY(!f.cdsCad.hasChanges());
    QCOMPARE(statements(), 0);
    QCOMPARE(m_conn->scalar("select nome from teste where id = 1 and empresa = 1").toString(), QStringLiteral("CARLA"));
}

void TestPadCad::exports_data()
{
    // Per export: the action's text, the save dialog's expected title and the file extension.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("extension");
    QTest::newRow("csv") << "Exportar CSV" << "Exportar Arquivo CSV" << ".csv";
    QTest::newRow("xml") << "Exportar XML" << "Exportar Arquivo XML" << ".xml";
    QTest::newRow("excel") << "Exportar Excel" << "Exportar Arquivo Excel" << ".xlsx";
    QTest::newRow("word") << "Exportar Word" << "Exportar Arquivo Word" << ".docx";
    QTest::newRow("html") << "Exportar HTML" << "Exportar Arquivo HTML" << ".html";
}

void TestPadCad::exports()
{
    QFETCH(QString, action);
    QFETCH(QString, title);
    QFETCH(QString, extension);
    TfTeste f(m_conn.get());
    f.abrir();
    QAction* a = nullptr;
    // Finds the action by its text; if no action matches, a stays null and QVERIFY fails.
    for (QAction* x : f.mnExportar->actions())
        if (x->text() == action) a = x;
    QVERIFY(a);

    // With no path queued, the scripted save dialog returns nothing, so the dialog with this
    // format's title is the only recorded item.
    a->trigger();                                        // dialog cancelled
    QCOMPARE(Dialogs::recorded().size(), 1);
    QCOMPARE(Dialogs::recorded()[0].kind, QStringLiteral("saveFile"));
    QCOMPARE(Dialogs::recorded()[0].text, title);

    // The temporary directory and the exported file are removed when tmp goes out of scope at the
    // end of the row.
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/lista" + extension;
    // Cleared so that messages().value(0) is the success message of this second trigger.
    Dialogs::clearRecorded();
    Dialogs::queueSaveFile(path);
    a->trigger();
    QVERIFY(QFile::exists(path));
    QCOMPARE(Dialogs::messages().value(0), "Exportado com sucesso em: " + path);
    if (extension == ".csv") {
        QFile csv(path);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(csv.readAll());
        // The CSV starts with the column titles separated by semicolons. Each value is quoted and
        // money uses a decimal comma with two places (30.5 becomes "30,50"), followed by a
        // semicolon.
        QVERIFY2(text.startsWith("Código;Nome;Valor"), qPrintable(text));
        QVERIFY2(text.contains("\"2\";\"ANA\";\"30,50\";"), qPrintable(text));
    }
}

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestPadCad)
#include "tst_padcad.moc"
