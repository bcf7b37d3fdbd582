// The voucher-generation slot chooser: the free slots each kind of caller is
// offered, and the window's contract with its caller (choice, no choice, a new
// slot offered from an empty list).
#include "support/LocalRows.h"
#include "support/ModalWindows.h"
#include "support/Spoken.h"
#include "support/TestApp.h"

#include "core/dCon.h"
#include "screens/main/Startup.h"
#include "screens/vouchers/GerGuia.h"
#include "screens/vouchers/uDispAgenda.h"
#include "screens/vouchers/uGerGuia.h"
#include "ui/AbreForm.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

namespace {

// A caller as the quote builder and the clinic cases are: its partner row and,
// for a quote, its services.
class Chamador : public GerGuia::Chamador {
public:
    db::RowSet linha;
    QList<int> lista;

    void define(int parceiro, int medico, int medico2, int servico, const QList<int>& servicos = {})
    {
        fillLocal(linha,
                  {fieldDef("parceiro", db::FieldType::Integer), fieldDef("medico", db::FieldType::Integer),
                   fieldDef("medico2", db::FieldType::Integer), fieldDef("servico", db::FieldType::Integer),
                   fieldDef("nome", db::FieldType::Text, 60), fieldDef("telefone", db::FieldType::Text, 20)},
                  {{parceiro, medico, medico2, servico, QStringLiteral("CLINICA ALFA - DR UM"),
                    QStringLiteral("(71) 1111-1111")}});
        lista = servicos;
    }
    const db::RowSet* linhaParceiro() const override { return &linha; }
    QList<int> servicos() const override { return lista; }
};

Chamador chamador;
const bool definido = [] {
    for (int o : {GerGuia::Orcamento, GerGuia::ClinicaMedica, GerGuia::ClinicaCirurgica})
        GerGuia::DefineChamador(o, [] { return &chamador; });
    return true;
}();

} // namespace

class TestGerGuia : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    TdmCon* dm = nullptr;
    std::function<void(TfDispAgenda*)> naDisp;

    // Asks for a slot as a caller does; `acoes` drives the chooser while shown.
    void pede(int origem, const std::function<void(TfGerGuia*)>& acoes)
    {
        chamador.vGerGuia = false;
        dm->vOrigGerVoucher = origem;
        bool visto = false;
        {
            ModalWindows janelas(ModalWindows::Strict);
            janelas.on(QStringLiteral("fDispAgenda"), [&](QDialog* d) {
                QVERIFY(naDisp);
                naDisp(qobject_cast<TfDispAgenda*>(d));
            });
            janelas.on<TfGerGuia>(QStringLiteral("fGerGuia"), [&](TfGerGuia* f) {
                visto = true;
                acoes(f);
            });
            AbreFormModal(fGerGuia);
        }
        QVERIFY(visto);
        QVERIFY(!fGerGuia->isVisible());
    }

    static QList<int> ids(const db::RowSet& rs)
    {
        QList<int> out;
        for (int r = 0; r < rs.rowCount(); ++r) out << rs.value(r, QStringLiteral("id")).toInt();
        return out;
    }

private slots:
    void initTestCase()
    {
        QFile fx(TestDb::sourcePath(QStringLiteral("tests/vouchers/gerguia-fixture.sql")));
        QVERIFY(fx.open(QIODevice::ReadOnly));
        app = std::make_unique<TestApp>(QStringLiteral("vouchers_gerguia"),
                                        TestApp::Options().user(5, 1, QStringLiteral("MARIA")).sql(QString::fromUtf8(fx.readAll())));
        dm = &app->dm();
        QVERIFY(OrdemInicial().contains(QStringLiteral("fGerGuia")));
        for (const TelaRegistrada& t : TelasRegistradas())
            if (t.nome == QLatin1String("fGerGuia")) t.cria();
        QVERIFY(fGerGuia);
    }
    void cleanupTestCase()
    {
        delete fGerGuia;
        app.reset();
    }
    void init()
    {
        Dialogs::clearRecorded();
        naDisp = {};
    }
    void cleanup() { dm->SQLConexao.exec(QStringLiteral("delete from agenda where id > 220")); }

    // Which free slots each caller is offered.
    void lista_data()
    {
        QTest::addColumn<int>("origem");
        QTest::addColumn<QList<int>>("partes");     // parceiro, medico, medico2, servico
        QTest::addColumn<QList<int>>("servicos");
        QTest::addColumn<QList<int>>("esperado");
        // Free, future, offered, at any of the partner's addresses whatever its
        // company (202 is at company 2's), not held by any voucher (a cancelled
        // one's item still holds its slot); soonest first, each once although two
        // of the partner's prices match.
        QTest::newRow("orçamento 12, 7, 12") << 0 << QList<int>{1, 0, 0, 0} << QList<int>{12, 7, 12} << QList<int>{207, 201, 202};
        QTest::newRow("orçamento: um serviço basta") << 0 << QList<int>{1, 0, 0, 0} << QList<int>{20, 99} << QList<int>{207, 201, 202};
        // The quote's price must be of the slot's physician; the second physician is not asked.
        QTest::newRow("orçamento com médico") << 0 << QList<int>{1, 1, 0, 0} << QList<int>{12} << QList<int>{210, 211, 212};
        QTest::newRow("orçamento sem preço do médico") << 0 << QList<int>{1, 1, 0, 0} << QList<int>{7} << QList<int>{};
        QTest::newRow("orçamento vazio") << 0 << QList<int>{1, 0, 0, 0} << QList<int>{} << QList<int>{};
        QTest::newRow("preço inativo") << 0 << QList<int>{2, 0, 0, 0} << QList<int>{12} << QList<int>{};
        // A clinic case takes the partner's price whatever its physician, and the
        // slot's second physician must be the case's.
        QTest::newRow("clínica médica") << 1 << QList<int>{1, 1, 0, 0} << QList<int>{} << QList<int>{210, 212};
        QTest::newRow("clínica médica, 2º médico") << 1 << QList<int>{1, 1, 2, 0} << QList<int>{} << QList<int>{211};
        QTest::newRow("clínica médica sem preço") << 1 << QList<int>{2, 0, 0, 0} << QList<int>{} << QList<int>{};
        QTest::newRow("clínica cirúrgica") << 2 << QList<int>{1, 1, 0, 30} << QList<int>{} << QList<int>{210, 212};
        QTest::newRow("clínica cirúrgica sem preço") << 2 << QList<int>{1, 1, 0, 99} << QList<int>{} << QList<int>{};
    }
    void lista()
    {
        QFETCH(int, origem);
        QFETCH(QList<int>, partes);
        QFETCH(QList<int>, servicos);
        QFETCH(QList<int>, esperado);
        chamador.define(partes[0], partes[1], partes[2], partes[3], servicos);
        pede(origem, [&](TfGerGuia* f) {
            QCOMPARE(ids(f->sdsAgenda), esperado);
            QCOMPARE(QApplication::focusWidget(), f->grAgenda);
            f->btCancelar->click();
        });
    }

    // Enter on a slot hands it back; Esc, Cancelar or the close command hand
    // back nothing and leave the caller's last slot as it was.
    void escolha_data()
    {
        QTest::addColumn<QString>("como");
        QTest::addColumn<bool>("escolhido");
        QTest::newRow("Enter") << "enter" << true;
        QTest::newRow("duplo clique") << "duplo" << true;
        QTest::newRow("Gerar Voucher") << "gerar" << true;
        QTest::newRow("Esc") << "esc" << false;
        QTest::newRow("Cancelar") << "cancelar" << false;
        QTest::newRow("fechar") << "fechar" << false;
    }
    void escolha()
    {
        QFETCH(QString, como);
        QFETCH(bool, escolhido);
        chamador.define(1, 0, 0, 0, {12, 7});
        chamador.vIDAgenda = 77;
        pede(GerGuia::Orcamento, [&](TfGerGuia* f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Gerar Voucher"));
            QCOMPARE(f->lbParceiro->text(), QStringLiteral("CLINICA ALFA - DR UM"));
            QCOMPARE(spokenName(f->lbParceiro), QStringLiteral("Parceiro: CLINICA ALFA - DR UM"));
            QCOMPARE(ids(f->sdsAgenda), (QList<int>{207, 201, 202}));
            QTest::keyClick(f->grAgenda, Qt::Key_Down);
            QCOMPARE(f->sdsAgenda.asInt("id"), 201);
            if (como == QLatin1String("enter")) QTest::keyClick(f->grAgenda, Qt::Key_Return);
            else if (como == QLatin1String("duplo")) emit f->grAgenda->rowDoubleClicked();
            else if (como == QLatin1String("gerar")) f->btConcluir->click();
            else if (como == QLatin1String("esc")) QTest::keyClick(f->grAgenda, Qt::Key_Escape);
            else if (como == QLatin1String("cancelar")) f->btCancelar->click();
            else f->close();
        });
        QVERIFY(Dialogs::messages().isEmpty());
        QCOMPARE(chamador.vGerGuia, escolhido);
        QCOMPARE(chamador.vIDAgenda, escolhido ? 201 : 77);
        QVERIFY(!fGerGuia->sdsAgenda.isActive());
        QVERIFY(QFile::exists(dm->vDirCOL + QStringLiteral("gvou.col")));
    }

    // No free slot: "Gerar Voucher" refuses; Enter offers a new slot for the
    // case's partner and both physicians, listed on return, current, and
    // chosen with Enter. Leaving availability entry without a slot changes nothing.
    void semAgenda()
    {
        chamador.define(1, 1, 2, 0);
        dm->SQLConexao.exec(QStringLiteral("update agenda set status = 0 where id = 211"));
        int criado = 0;
        int aberturas = 0;
        naDisp = [&](TfDispAgenda* d) {
            ++aberturas;
            QCOMPARE(dm->vOrigAge, 2);
            QCOMPARE(d->lbParceiro->text(), QStringLiteral("CLINICA ALFA - DR UM"));
            // Both of the partner's addresses, company 2's too.
            QCOMPARE(d->JvDBLookupCombo1->count(), 2);
            if (aberturas == 1) {
                QTest::keyClick(d, Qt::Key_Escape);
                return;
            }
            d->JvDateTimePicker1->setDate(dm->DataServidor().addDays(3));
            d->JvTimeEdit1->setTime(QTime(9, 0));
            d->JvDBLookupCombo1->setCurrentIndex(0);
            Dialogs::queueAnswer(true);
            d->btSalvar->click();
            QVERIFY(!d->isVisible());
            criado = dm->SQLConexao.scalar(QStringLiteral("select max(id) from agenda")).toInt();
        };
        pede(GerGuia::ClinicaMedica, [&](TfGerGuia* f) {
            QVERIFY(f->sdsAgenda.isEmpty());
            f->btConcluir->click();
            QCOMPARE(Dialogs::messages(), QStringList{"Selecione uma agenda para continuar."});
            QVERIFY(f->isVisible());
            QCOMPARE(QApplication::focusWidget(), f->grAgenda);

            QTest::keyClick(f->grAgenda, Qt::Key_Return);
            QCOMPARE(aberturas, 1);
            QVERIFY(!f->vAgenda);
            QVERIFY(f->sdsAgenda.isEmpty());

            QTest::keyClick(f->grAgenda, Qt::Key_Return);
            QCOMPARE(aberturas, 2);
            QVERIFY(f->vAgenda);
            QCOMPARE(ids(f->sdsAgenda), QList<int>{criado});
            QTest::keyClick(f->grAgenda, Qt::Key_Return);
        });
        QVERIFY(chamador.vGerGuia);
        QCOMPARE(chamador.vIDAgenda, criado);
        QCOMPARE(app->um(QStringLiteral("select concat(parceiro,'|',medico,'|',medico2) from agenda where id = %1").arg(criado)).toString(),
                 QStringLiteral("1|1|2"));
        dm->SQLConexao.exec(QStringLiteral("update agenda set status = 1 where id = 211"));
    }

    // A slot offered from a list that has others becomes the current row.
    void novaAgendaAtual()
    {
        chamador.define(1, 0, 0, 0, {12});
        naDisp = [&](TfDispAgenda* d) {
            d->JvDateTimePicker1->setDate(dm->DataServidor().addDays(2));
            d->JvTimeEdit1->setTime(QTime(7, 0));
            d->JvDBLookupCombo1->setCurrentIndex(0);
            Dialogs::queueAnswer(true);
            d->btSalvar->click();
        };
        pede(GerGuia::Orcamento, [&](TfGerGuia* f) {
            QCOMPARE(ids(f->sdsAgenda), (QList<int>{207, 201, 202}));
            f->btDispAgenda->click();
            QCOMPARE(f->sdsAgenda.rowCount(), 4);
            QCOMPARE(f->sdsAgenda.asInt("id"), 221);
            f->btConcluir->click();
        });
        QCOMPARE(chamador.vIDAgenda, 221);
    }
};

QTEST_MAIN(TestGerGuia)
#include "tst_gerguia.moc"
