// The report engine and the nine default templates, rendered against fixture rows.
#include "support/ModalDriver.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Literals.h"
#include "report/Barcode.h"
#include "report/ReportDesigner.h"
#include "report/ReportEngine.h"
#include "report/ReportPreview.h"
#include "report/ReportTemplate.h"
#include "support/TestDb.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QtTest>

using db::Currency;

namespace {

// Every template path is resolved under the REL folder of the source tree, so tests read the
// shipped templates rather than copies; only the designer test copies one into a temporary folder
// before editing it.
QString relPath(const QString& name) { return TestDb::sourcePath(QStringLiteral("REL/") + name); }

// Runs an external tool and returns only its standard output decoded as UTF-8; standard error is
// dropped. It waits at most 60000 ms. A tool that is not installed or does not finish in time
// yields whatever output was read, often an empty string, so the callers' comparisons fail instead
// of hanging.
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    // The exit code is written only when the caller passes a pointer; every caller in this file
    // passes none and judges the tool by its output.
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The -layout option keeps the columns of the page, which puts runs of spaces between words; the
// callers compare after simplified() so those runs do not matter.
QString pdfText(const QString& pdf) { return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}); }

// "Page size:      595.276 x 841.89 pts (A4)" → (595, 842)
QSize pdfPageSize(const QString& pdf)
{
    // The pdfinfo line gives the size in points with decimals, and both sides are rounded. For
    // example, a card of 85.6 x 54 mm is 242.6 x 153.07 pt, which becomes (243, 153). A 100 x 50
    // mm label is 283.46 x 141.73 pt, which becomes (283, 142).
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    // If the line is not found, an invalid QSize is returned, and it never equals a row's expected
    // size.
    return m.hasMatch() ? QSize(qRound(m.captured(1).toDouble()), qRound(m.captured(2).toDouble())) : QSize();
}

QString pdfInfoField(const QString& pdf, const QString& field)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    // The field name is placed into the pattern as given. MultilineOption makes ^ and $ match at
    // each line of the pdfinfo output, so a field such as Pages or Title is read from its own
    // line. An absent field gives an empty string, and toInt() then turns that into 0.
    const auto m = QRegularExpression(QStringLiteral("^%1:\\s+(.*)$").arg(field), QRegularExpression::MultilineOption).match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QStringList decodeBarcodes(const QString& png)
{
    // With --raw, zbarimg prints only the decoded data, one symbol per line, and -q suppresses its
    // summary. Splitting with SkipEmptyParts therefore gives one entry per barcode found and an
    // empty list when none is found.
    const QString out = run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The fixture for every test in this class is loaded once in initTestCase. Most tables hold a
// second row that the templates' filters must leave out, and the absent lists in templates_data
// check that. For cash box 1 the flows give 150 + 1085.5 − 20.25 = 1215.25, which is the esperado
// of the first contagem row. The counted 1210.25 gives the −5 difference the Caixa row expects.
const char* Fixture = R"SQL(
INSERT INTO empresa (id, nome) VALUES (1, 'CLÍNICA BOA VIDA - CENTRO'), (3, 'CLÍNICA BOA VIDA - NORTE');
INSERT INTO login (id, empresa, nome, login) VALUES (3, 1, 'ANA OPERADORA', 'ana'), (4, 1, 'BRUNO CAIXA', 'bruno');
INSERT INTO cliente (id, empresa, nome, cpf, dtnasc, sexo, senha, telefone, carteira, dthcadastro) VALUES
  (1, 1, 'MARIA DA SILVA SANTOS', '12345678909', '1980-05-17', 'F', 'x', '(81) 99999-0001', '100200300', '2023-01-10 08:00:00'),
  (2, 1, 'JOSÉ PEREIRA LIMA', '98765432100', '1975-11-02', 'M', 'x', '(81) 99999-0002', '100200301', '2023-02-11 09:00:00');
INSERT INTO parceiro (id, nome, telefone) VALUES (5, 'LABORATÓRIO VIDA', '(81) 3333-4444'), (71, 'CLÍNICA BOA VIDA', '(81) 3222-1000');
INSERT INTO pmedico (id, parceiro, nome) VALUES (7, 5, 'DR. CARLOS LIMA');
INSERT INTO pendereco (id, parceiro, empresa, logradouro, numero, bairro, cidade, uf, cep, complemento) VALUES
  (9, 5, 1, 'RUA DAS FLORES', '120', 'BOA VISTA', 'RECIFE', 'PE', '50050000', 'PRÓXIMO AO MERCADO');
INSERT INTO agenda (id, parceiro, medico, dthinicial, endereco, status) VALUES
  (11, 5, 7, '2024-03-15 09:30:00', 9, 1), (12, 5, 7, '2024-03-16 10:00:00', 9, 1);
INSERT INTO servico (id, empresa, procedimento, descricao) VALUES
  (100, 1, '40304361', 'HEMOGRAMA COMPLETO'), (101, 1, '40302040', 'GLICOSE EM JEJUM'), (102, 1, '40301630', 'CREATININA');
INSERT INTO atendimento (id, empresa, empatendimento, cliente, empcliente, parceiro, valor, comissao, total, observacao, status, codbarras, dthcadastro, usucad) VALUES
  (1234, 1, 1, 1, 1, 5, 70, 15.5, 85.5, 'JEJUM DE 8 HORAS.\nTRAZER PEDIDO MÉDICO.', 0, '1234001', '2024-03-14 14:05:00', 3),
  (1235, 1, 1, 2, 1, 5, 30, 10, 40, NULL, 0, '1235001', '2024-03-14 15:00:00', 3);
INSERT INTO iatendimento (id, atendimento, empresa, empatendimento, agenda, parceiro, medico, medico2, servico, valor, comissao, total) VALUES
  (1, 1234, 1, 1, 11, 5, 7, 0, 100, 40, 10, 50),
  (2, 1234, 1, 1, 11, 5, 7, 0, 101, 30, 5.5, 35.5),
  (1, 1235, 1, 1, 12, 5, 7, 0, 102, 30, 10, 40);
INSERT INTO planopag (id, empresa, nome) VALUES (1, 1, 'DINHEIRO'), (2, 1, 'CARTÃO DE CRÉDITO');
INSERT INTO caixas (id, empresa, usuario, dthabertura, dthfechamento, status, observacao) VALUES
  (1, 1, 3, '2024-03-14 08:00:00', '2024-03-14 18:00:00', 1, 'SEM OCORRÊNCIAS'),
  (2, 1, 4, '2024-03-14 08:00:00', '2024-03-14 18:00:00', 1, NULL),
  (3, 1, 3, '2024-03-15 08:00:00', NULL, 0, NULL);
INSERT INTO fluxocaixa (id, empresa, tpcaixa, caixa, dthlanc, lancamento, historico, tipo, valor, tiplanc) VALUES
  (1, 1, 1, 1, '2024-03-14 08:00:00', 'CX-1', 'SALDO INICIAL', 'C', 150, 1),
  (2, 1, 1, 1, '2024-03-14 14:05:00', '1234001', 'FICHA 1234001', 'C', 1085.5, 0),
  (3, 1, 1, 1, '2024-03-14 16:00:00', 'SANGRIA', 'SANGRIA', 'D', 20.25, 0),
  (4, 1, 1, 2, '2024-03-14 08:00:00', 'CX-2', 'SALDO INICIAL', 'C', 777.77, 1),
  (5, 1, 1, 3, '2024-03-15 08:00:00', 'CX-3', 'SALDO INICIAL', 'C', 333.33, 1);
INSERT INTO receber (id, empresa, lancamento, cliente, empcliente, tipo, plano, parcela, valor, recebido, historico) VALUES
  (1, 1, '1235001', 2, 1, 0, 2, 1, 40, 0, 'FICHA 1235001');
INSERT INTO caixacontagem (empresa, caixa, plano, esperado, contado, diferenca, usucad, dthcad) VALUES
  (1, 1, 1, 1215.25, 1210.25, -5, 3, '2024-03-14 18:00:00'),
  (1, 1, 2, 40, 40, 0, 3, '2024-03-14 18:00:00');
INSERT INTO finternamento (id, empresa, nome, categoria, dtnasc, rgcpf, profissao, prontuario, telefone, sexo, estcivil,
  endereco, bairro, cidade, cep, nomeresp, enderecoresp, telefoneresp, dthadmissao, dthalta, medicoadmissao, medicoalta,
  diagprovisorio, diagdefinitivo, histclinica, empcad, usucad, dthcad, cartaosus) VALUES
  (12, 3, 'ANTÔNIO CARLOS NUNES', 'PARTICULAR', '1950-02-20', '1234567 SDS/PE', 'APOSENTADO', 'PR-5521', '(81) 98888-7777', 'M', 'CASADO',
   'RUA DO SOL, 45', 'CASA AMARELA', 'RECIFE - PE', '52070000', 'LÚCIA NUNES', 'RUA DO SOL, 45', '(81) 97777-6666',
   '2024-03-10 07:40:00', NULL, 'DRA. PAULA REIS', NULL, 'PNEUMONIA COMUNITÁRIA', NULL, 'FEBRE HÁ 3 DIAS, TOSSE PRODUTIVA.', 3, 3, '2024-03-10 07:45:00', '898001234567890'),
  (13, 3, 'OUTRO PACIENTE QUALQUER', NULL, NULL, NULL, NULL, NULL, NULL, 'F', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, 3, 3, '2024-03-11 08:00:00', NULL);
INSERT INTO pmedica (id, empresa, nome, categoria, prontuario, leito, dthadmissao, empcad, usucad, dthcad) VALUES
  (5, 1, 'HELENA DIAS MOURA', 'SUS', 'PR-9001', '12B', '2024-03-12 22:10:00', 1, 3, '2024-03-12 22:15:00'),
  (6, 1, 'PACIENTE DE OUTRA PRESCRICAO', NULL, NULL, NULL, NULL, 1, 3, '2024-03-12 22:20:00');
INSERT INTO itpmedica (id, empresa, pmedica, dthmedicacao, prescricao, empcad, usucad, dthcad) VALUES
  (1, 1, 5, '2024-03-13 06:00:00', 'DIPIRONA 1 G EV DE 6/6 H SE DOR OU FEBRE', 1, 3, '2024-03-12 22:16:00'),
  (2, 1, 5, '2024-03-13 08:00:00', 'CEFTRIAXONA 1 G EV DE 12/12 H', 1, 3, '2024-03-12 22:17:00'),
  (1, 1, 6, '2024-03-13 08:00:00', 'LINHA DE OUTRA PRESCRICAO', 1, 3, '2024-03-12 22:21:00');
)SQL";

// Voucher tests use codbarras 1234001 of client 1, which matches visit 1234. Visit 1235 shares the
// status and company but has another code and client, and that is how the absent strings are kept
// out.
QString voucherWhere(const QString& codbarras, int cliente)
{
    // The filter the voucher screens hand to the templates.
    return QStringLiteral(" where a.codbarras = %1 and a.cliente = %2 and a.empcliente = %3 and a.status = '0' ")
        .arg(Q(codbarras), Q(cliente), Q(1));
}

} // namespace

// Uses the real report engine, preview, designer and barcode code against a database built from
// the fixture. PDFs and PNGs are checked with the poppler and zbar command-line tools, so those
// must be on PATH.
class TstReports : public QObject {
    Q_OBJECT
private:
    // The test database is created in initTestCase and lives for the whole class.
    // blocksAndMasterPages adds a row and removes it again, so later tests see the plain fixture.
    std::unique_ptr<TestDb> m_tdb;
    std::unique_ptr<db::Connection> m_conn;
    // Holds every exported file. QTemporaryDir removes it when the test object is destroyed.
    QTemporaryDir m_tmp;

    // Builds an engine on the shared connection and loads the named template. OnGetValue answers
    // the template's variables from the map. The lambda keeps its own copy of the map, so the
    // engine can ask after the caller's map is gone. A name missing from the map gets
    // QMap::value's default, an invalid QVariant, and recorderCapturesPrintAndPreview shows that
    // the engine keeps only the variables the template asks for.
    std::unique_ptr<ReportEngine> engine(const QString& tpl, const QMap<QString, QVariant>& vars)
    {
        auto rel = std::make_unique<ReportEngine>(m_conn.get());
        // The load result is not checked here, so a wrong template name shows up later as an empty
        // report or failed assertions.
        rel->LoadFromFile(relPath(tpl));
        rel->OnGetValue = [vars](const QString& n) { return vars.value(n); };
        return rel;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_tdb = std::make_unique<TestDb>(QStringLiteral("reports"));
        // The fixture goes into a fresh database named reports. The connection is opened only
        // after the rows exist.
        m_tdb->runSql(QString::fromUtf8(Fixture));
        m_conn = m_tdb->connect();
        // Scripted dialogs are what make Dialogs::queueSaveFile, Dialogs::messages and
        // Dialogs::recorded usable in the preview and recorder tests. They also keep the
        // error-path tests from waiting on a message box.
        Dialogs::setScripted(true);
    }

    // Runs after every test function. The recorders installed by missingTemplateIsEmpty and
    // recorderCapturesPrintAndPreview capture a local list by reference. Without this reset, a
    // later print or preview would append to a list that no longer exists, and previewExportsPdf
    // would get a record instead of the real window.
    void cleanup()
    {
        ReportEngine::setRecorder({});
        Dialogs::clearRecorded();
    }

    // Every default template against the fixture: the selected row is printed,
    // the other row of the same table is not, and the page has the template's size.
    void templates_data()
    {
        QTest::addColumn<QString>("tpl");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QSize>("pagePts");
        // These are pdfPageSize's rounded point sizes. A4 is 595.276 x 841.89 pt, the card is 85.6
        // x 54 mm and the label is 100 x 50 mm.
        const QSize a4(595, 842), card(243, 153), label(283, 142);
        // Card 100200300 is Maria's. Card 100200301, which is José's, is the one listed as absent.
        const QString card1 = QStringLiteral(" where carteira = %1").arg(Q("100200300"));
        const QString v1 = voucherWhere(QStringLiteral("1234001"), 1);
        QTest::newRow("ImpCart") << "ImpCart.fr3" << card1
            << QStringList{"MARIA DA SILVA SANTOS", "100200300", "CLÍNICA BOA VIDA - CENTRO", "17/05/1980"}
            << QStringList{"JOSÉ PEREIRA", "100200301"} << card;
        QTest::newRow("ExpCart") << "ExpCart.fr3" << card1
            << QStringList{"MARIA DA SILVA SANTOS", "100200300", "CLÍNICA BOA VIDA - CENTRO"}
            << QStringList{"JOSÉ PEREIRA", "100200301"} << card;
        QTest::newRow("FichaATE") << "FichaATE.fr3" << v1
            << QStringList{"1234001", "MARIA DA SILVA SANTOS", "100200300", "LABORATÓRIO VIDA - DR. CARLOS LIMA",
                           "RUA DAS FLORES, Nº 120, BOA VISTA, RECIFE-PE Ref.: PRÓXIMO AO MERCADO",
                           "15/03/2024 às 09:30", "HEMOGRAMA COMPLETO", "GLICOSE EM JEJUM", "50,00", "35,50",
                           "85,50", "JEJUM DE 8 HORAS.", "ANA OPERADORA", "CLÍNICA BOA VIDA - CENTRO"}
            << QStringList{"1235001", "JOSÉ PEREIRA", "CREATININA"} << a4;
        QTest::newRow("ReciboLab") << "ReciboLab.fr3" << v1
            << QStringList{"1234001", "MARIA DA SILVA SANTOS", "85,50", "oitenta e cinco reais e cinquenta centavos",
                           "HEMOGRAMA COMPLETO"}
            << QStringList{"1235001", "JOSÉ PEREIRA", "CREATININA"} << a4;
        QTest::newRow("EtiquetaLab") << "EtiquetaLab.fr3" << v1
            << QStringList{"1234001", "MARIA DA SILVA SANTOS", "HEMOGRAMA COMPLETO"}
            << QStringList{"1235001", "JOSÉ PEREIRA"} << label;
        QTest::newRow("ReciboCliMed") << "ReciboCliMed.fr3" << v1
            << QStringList{"1234001", "MARIA DA SILVA SANTOS", "85,50", "GLICOSE EM JEJUM"}
            << QStringList{"1235001", "JOSÉ PEREIRA"} << a4;
        // Cash box 1 is the only closed box of user 3 in company 1. Box 2 belongs to user 4 and
        // box 3 is still open, so neither of their opening balances, 777,77 and 333,33, may
        // appear.
        QTest::newRow("Caixa") << "Caixa.fr3"
            << QStringLiteral(" where cx.status = 1 and cx.empresa = %1 and cx.usuario = %2").arg(Q(1), Q(3))
            << QStringList{"ANA OPERADORA", "14/03/2024 08:00", "14/03/2024 18:00", "150,00", "1.215,25",
                           "DINHEIRO", "CARTÃO DE CRÉDITO", "40,00", "SANGRIA", "CONFERÊNCIA DO CAIXA", "1.210,25",
                           "Diferença total: falta de R$ 5,00"}
            << QStringList{"BRUNO CAIXA", "777,77", "333,33"} << a4;
        // Patient 13 is in the same company, so the id is what keeps it out.
        QTest::newRow("FicInter") << "FicInter.fr3" << QStringLiteral(" where id = '12' and empresa = '3'")
            << QStringList{"ANTÔNIO CARLOS NUNES", "PR-5521", "PNEUMONIA COMUNITÁRIA", "LÚCIA NUNES",
                           "10/03/2024 07:40", "FEBRE HÁ 3 DIAS, TOSSE PRODUTIVA.", "20/02/1950"}
            << QStringList{"OUTRO PACIENTE QUALQUER"} << a4;
        QTest::newRow("PreMed") << "PreMed.fr3" << QStringLiteral(" where id = '5' and empresa = '1'")
            << QStringList{"HELENA DIAS MOURA", "PR-9001", "12B", "DIPIRONA 1 G EV DE 6/6 H SE DOR OU FEBRE",
                           "CEFTRIAXONA 1 G EV DE 12/12 H", "12/03/2024"}
            << QStringList{"PACIENTE DE OUTRA PRESCRICAO", "LINHA DE OUTRA PRESCRICAO"} << a4;
    }

    void templates()
    {
        QFETCH(QString, tpl);
        QFETCH(QString, where);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(QSize, pagePts);

        // vWhe is the only variable given. The check on variables() below shows the engine asked
        // for it and stored the answer unchanged.
        auto rel = engine(tpl, {{QStringLiteral("vWhe"), where}});
        rel->PrepareReport();
        QVERIFY(rel->pageCount() >= 1);
        QCOMPARE(rel->variables().value(QStringLiteral("vWhe")).toString(), where);

        const QString pdf = m_tmp.filePath(tpl + QStringLiteral(".pdf"));
        QVERIFY(rel->ExportPdf(pdf));
        QCOMPARE(pdfPageSize(pdf), pagePts);
        QCOMPARE(pdfInfoField(pdf, QStringLiteral("Pages")).toInt(), rel->pageCount());
        // The PDF text is simplified and each present string is simplified too, so a line break or
        // layout spacing inside a long address still matches. Absent strings are compared as they
        // are because they hold single spaces only.
        const QString text = pdfText(pdf).simplified();
        for (const QString& s : present) QVERIFY2(text.contains(s.simplified()), qPrintable(s + QStringLiteral(" missing in:\n") + text));
        for (const QString& s : absent) QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral(" should not be printed")));

        // The engine's own page texts agree with the PDF.
        const QString pages = rel->pageTexts().join(QLatin1Char('\n')).simplified();
        for (const QString& s : present) QVERIFY2(pages.contains(s.simplified()), qPrintable(s));
    }

    // The cash report printed through the print dialog to a PDF file: the same
    // footer as the exported file, in small letters at the foot of the page.
    void printedFooterMatchesExport()
    {
        // The filter is written with plain quoted literals, which selects the same cash box as the
        // Caixa row of templates_data.
        auto rel = engine(QStringLiteral("Caixa.fr3"),
                          {{QStringLiteral("vWhe"), QStringLiteral(" where cx.status = 1 and cx.empresa = '1' and cx.usuario = '3'")}});
        const QString exportado = m_tmp.filePath(QStringLiteral("caixa-exportado.pdf"));
        const QString impresso = m_tmp.filePath(QStringLiteral("caixa-impresso.pdf"));
        QVERIFY(rel->ExportPdf(exportado));
        // answerModal runs the first lambda, hands each QPrintDialog that opens to the second, and
        // returns how many it saw. The printer is switched to PDF output inside the dialog, so
        // Print writes to the file named impresso.
        const int dialogos = answerModal<QPrintDialog>([&] { QVERIFY(rel->Print()); }, [&](QPrintDialog* dlg) {
            dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
            dlg->printer()->setOutputFileName(impresso);
            // "Imprimir" without the dialog's own widgets taking the printer back.
            dlg->setResult(QDialog::Accepted);
            dlg->hide();
        });
        // Exactly one dialog means Print asked once and did not open a second window after the
        // answer.
        QCOMPARE(dialogos, 1);
        // The printed page must keep the template's size instead of taking the printer's default.
        QCOMPARE(pdfPageSize(impresso), pdfPageSize(exportado));
        // "Página" of the footer: its box in each file.
        auto caixa = [](const QString& pdf) {
            // With -bbox, pdftotext writes each word with its box in points, measured from the top
            // of the page. The pattern takes the first word "Página", which is the footer's.
            const QString xml = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
            const auto m = QRegularExpression(QStringLiteral(
                "xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">Página<")).match(xml);
            return m.hasMatch() ? QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                         QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))
                                : QRectF();
        };
        const QRectF e = caixa(exportado), p = caixa(impresso);
        QVERIFY(e.isValid() && p.isValid());
        // The limits are 15 pt for the footer's height, 2 pt for how far its top and left may
        // drift from the exported file, and 1 pt for the difference in height. A footer below the
        // page's height in points would fall off the sheet.
        QVERIFY2(p.height() < 15, qPrintable(QStringLiteral("footer %1 pt tall").arg(p.height())));
        QVERIFY(p.bottom() < pdfPageSize(impresso).height());
        QVERIFY(qAbs(p.top() - e.top()) < 2 && qAbs(p.left() - e.left()) < 2 && qAbs(p.height() - e.height()) < 1);
        QVERIFY(pdfText(impresso).contains(QStringLiteral("Página 1 de 1")));
    }

    void pdfCarriesTheExportSettings()
    {
        // The voucher template is used here only to get a PDF. The checks are on the file's
        // metadata and fonts, not on its content.
        auto rel = engine(QStringLiteral("FichaATE.fr3"), {{QStringLiteral("vWhe"), voucherWhere(QStringLiteral("1234001"), 1)}});
        const QString pdf = m_tmp.filePath(QStringLiteral("info.pdf"));
        QVERIFY(rel->ExportPdf(pdf));
        for (const char* f : {"Title", "Author", "Subject"})
            QCOMPARE(pdfInfoField(pdf, QString::fromLatin1(f)), QStringLiteral("Tarvello"));
        // In pdffonts output the word yes appears in the emb column of a font that is embedded.
        QVERIFY(run(QStringLiteral("pdffonts"), {pdf}).contains(QStringLiteral("yes")));   // embedded fonts
    }

    // The voucher's barcode, read back from the PNG export and from the PDF.
    void voucherBarcodeDecodes()
    {
        auto rel = engine(QStringLiteral("FichaATE.fr3"), {{QStringLiteral("vWhe"), voucherWhere(QStringLiteral("1234001"), 1)}});
        // The PNG is rendered at 300 dpi, and zbarimg must read exactly one symbol carrying the
        // voucher code.
        QVERIFY(rel->ExportPng(m_tmp.filePath(QStringLiteral("voucher.png")), 300));
        QCOMPARE(decodeBarcodes(m_tmp.filePath(QStringLiteral("voucher.png"))), QStringList{QStringLiteral("1234001")});

        const QString pdf = m_tmp.filePath(QStringLiteral("voucher.pdf"));
        QVERIFY(rel->ExportPdf(pdf));
        // With -singlefile, pdftoppm writes the first page to the prefix plus .png with no page
        // number, which is why the next line reads voucher-pdf.png. Decoding it shows that the
        // barcode in the PDF can be scanned too.
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, m_tmp.filePath(QStringLiteral("voucher-pdf"))});
        QCOMPARE(decodeBarcodes(m_tmp.filePath(QStringLiteral("voucher-pdf.png"))), QStringList{QStringLiteral("1234001")});
    }

    // An empty decoded column means makeBarcode must return a null image. The cases are letters in
    // EAN-13, an empty value, and a kind it does not know.
    void barcodes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("decoded");   // empty: cannot be encoded
        QTest::newRow("code128 digits") << "code128" << "1234001" << "1234001";
        QTest::newRow("code128 text") << "code128" << "CX-12/AB" << "CX-12/AB";
        // The twelve digits given are completed with a check digit as the thirteenth, and zbar
        // reports the full code.
        QTest::newRow("ean13 gets its check digit") << "ean13" << "789100031550" << "7891000315507";
        QTest::newRow("ean13 letters") << "ean13" << "78910A" << "";
        QTest::newRow("empty") << "code128" << "" << "";
        QTest::newRow("unknown kind") << "qr" << "123" << "";
    }

    void barcodes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, decoded);
        // The image is drawn from kind and value alone. Whether it is null is the whole result for
        // the refused cases.
        const QImage img = report::makeBarcode(kind, value, 3, 120);
        QCOMPARE(img.isNull(), decoded.isEmpty());
        if (decoded.isEmpty()) return;
        const QString png = m_tmp.filePath(QStringLiteral("bc.png"));
        // The image is saved as 32-bit RGB PNG in the shared temporary folder. Each row overwrites
        // bc.png, which is fine because rows run one after another.
        QVERIFY(img.convertToFormat(QImage::Format_RGB32).save(png));
        // value(0) gives an empty string when zbar found nothing, so the comparison fails instead
        // of indexing an empty list.
        QCOMPARE(decodeBarcodes(png).value(0), decoded);
    }

    void formats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // The expected strings treat a raw unit as one ten-thousandth. 12345000 raw is 1234.5,
        // shown with a thousands dot and a decimal comma. 26750 raw is 2.675, which rounds half up
        // to 2,68.
        QTest::newRow("money default") << QVariant::fromValue(Currency::fromRaw(12345000)) << "" << "1.234,50";
        QTest::newRow("money rounds half up") << QVariant::fromValue(Currency::fromRaw(26750)) << "money" << "2,68";
        // 0.1 + 0.2 is 0.30000000000000004 as a double, and the pattern must print 0,30.
        QTest::newRow("money from double") << QVariant(0.1 + 0.2) << ",0.00" << "0,30";
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << "" << "05/03/2024";
        // Seconds are dropped in the default date-time form: 9:07:30 prints as 09:07.
        QTest::newRow("datetime") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 30))) << "" << "05/03/2024 09:07";
        QTest::newRow("date of datetime") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 7))) << "date" << "05/03/2024";
        QTest::newRow("pattern") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 7))) << "hh:mm" << "09:07";
        QTest::newRow("null") << QVariant() << "money" << "";
        QTest::newRow("cpf") << QVariant(QStringLiteral("12345678909")) << "cpf" << "123.456.789-09";
        // A value too short to be a CPF is printed unchanged instead of being cut into groups.
        QTest::newRow("short cpf kept") << QVariant(QStringLiteral("1234")) << "cpf" << "1234";
        QTest::newRow("cep") << QVariant(QStringLiteral("50050000")) << "cep" << "50050-000";
        // Without a comma in the pattern there is no thousands separator, so 1234.5 becomes
        // 1234,500.
        QTest::newRow("three decimals") << QVariant(1234.5) << "0.000" << "1234,500";
        // The q format writes an SQL literal. The apostrophe is doubled inside single quotes, and
        // a null value becomes the bare word NULL.
        QTest::newRow("quoted literal") << QVariant(QStringLiteral("D'ÁVILA")) << "q" << "'D''ÁVILA'";
        QTest::newRow("null literal") << QVariant() << "q" << "NULL";
        // These cases cover spelled-out amounts: singular forms for one real and one cent, "e"
        // joining thousands and hundreds, cents alone, and "de reais" after a round million.
        QTest::newRow("words") << QVariant::fromValue(Currency::fromRaw(12345000)) << "extenso"
                               << "mil, duzentos e trinta e quatro reais e cinquenta centavos";
        QTest::newRow("words one") << QVariant::fromValue(Currency::fromCents(101)) << "extenso" << "um real e um centavo";
        QTest::newRow("words hundred") << QVariant::fromValue(Currency::fromCents(110000)) << "extenso" << "mil e cem reais";
        QTest::newRow("words cents") << QVariant::fromValue(Currency::fromCents(5)) << "extenso" << "cinco centavos";
        QTest::newRow("words million") << QVariant::fromValue(Currency::fromCents(200000000)) << "extenso" << "dois milhões de reais";
    }

    void formats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(report::formatValue(value, format), expected);
    }

    void headerDirectives_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QSizeF>("pageMm");
        QTest::addColumn<QMarginsF>("margins");
        // With no header the page is A4 portrait, 210 x 297 mm, with 10 mm on every side.
        QTest::newRow("defaults") << "" << QSizeF(210, 297) << QMarginsF(10, 10, 10, 10);
        QTest::newRow("a4 landscape") << "page: A4 landscape" << QSizeF(297, 210) << QMarginsF(10, 10, 10, 10);
        QTest::newRow("card") << "page: 85.6 x 54 mm\nmargins: 3" << QSizeF(85.6, 54) << QMarginsF(3, 3, 3, 3);
        // QMarginsF takes left, top, right, bottom. Two values are read as vertical then
        // horizontal, so "2 4" gives left 4, top 2, right 4, bottom 2.
        QTest::newRow("label, two margins") << "page: 100x50mm\nmargins: 2 4" << QSizeF(100, 50) << QMarginsF(4, 2, 4, 2);
        // Four values go top, right, bottom, left: "1 2 3 4" becomes left 4, top 1, right 2,
        // bottom 3.
        QTest::newRow("four margins") << "margins: 1 2 3 4" << QSizeF(210, 297) << QMarginsF(4, 1, 2, 3);
        // A page size that cannot be read leaves the A4 default in place instead of failing the
        // parse.
        QTest::newRow("nonsense page kept") << "page: grande" << QSizeF(210, 297) << QMarginsF(10, 10, 10, 10);
    }

    void headerDirectives()
    {
        QFETCH(QString, header);
        QFETCH(QSizeF, pageMm);
        QFETCH(QMarginsF, margins);
        // The header is wrapped in the template's comment block. The body check below shows that
        // the whole block is removed from what gets rendered.
        const auto t = report::Template::parse(QStringLiteral("<!--report\n%1\n-->\n<p>x</p>").arg(header));
        QCOMPARE(t.header.pageMm, pageMm);
        QCOMPARE(t.header.marginsMm, margins);
        QVERIFY(!t.body.contains(QStringLiteral("report")));
    }

    // Blocks: a detail dataset runs again for each master row, with the master's
    // fields written into its SQL as quoted literals (a quote in the data does
    // not break the statement), conditions choose between branches, and the
    // master directive starts a page per row.
    void blocksAndMasterPages()
    {
        // The apostrophe and ampersand in this name test quoting. If [e.nome] were not written as
        // a quoted literal, the "same" dataset's SQL would break for this row.
        m_tdb->runSql(QStringLiteral("INSERT INTO empresa (id, nome) VALUES (7, 'D''ÁVILA & FILHOS');"));
        const QString src = QStringLiteral(
            "<!--report\n"
            "master: e\n"
            "dataset e: select id, nome from empresa where id in (1, 7) order by id\n"
            "dataset same:\n"
            "    select count(*) as n from empresa where nome = [e.nome]\n"
            "dataset cli: select nome from cliente where empresa = [e.id] order by nome\n"
            "-->\n"
            "<h1>[e.nome]</h1><p>iguais: [same.n] [[fim]</p>\n"
            "<!--if cli--><ul><!--rows cli--><li>[cli.nome]</li><!--/rows--></ul>"
            "<!--else--><p>sem clientes</p><!--/if-->\n"
            "<!--if e.id = 7--><p>sete</p><!--/if-->");
        // With master e there is one page per row of e, ids 1 and 7, in that order.
        ReportEngine rel(m_conn.get());
        rel.LoadFromString(src);
        rel.PrepareReport();
        QCOMPARE(rel.pageCount(), 2);
        const QStringList pages = rel.pageTexts();
        // [[fim] is an escaped bracket and prints as [fim]. "iguais: 1" on both pages shows that
        // each name matched itself once. Company 1's clients come sorted by name.
        QCOMPARE(pages[0], QStringLiteral("CLÍNICA BOA VIDA - CENTRO\niguais: 1 [fim]\nJOSÉ PEREIRA LIMA\nMARIA DA SILVA SANTOS"));
        // Company 7 has no clients, so the else branch prints. The condition e.id = 7 is true only
        // on this page.
        QCOMPARE(pages[1], QStringLiteral("D'ÁVILA & FILHOS\niguais: 1 [fim]\nsem clientes\nsete"));
        // Removes the added company so later tests, such as the designer's card count, see only
        // the fixture's companies.
        m_tdb->runSql(QStringLiteral("DELETE FROM empresa WHERE id = 7;"));
    }

    // A table longer than a page continues on the next; each page's text is its own.
    void longTablesBreakAcrossPages()
    {
        // A 100 x 50 mm page with 5 mm margins leaves 90 x 40 mm. The footer takes part of that,
        // so forty table rows cannot fit on fewer than three pages. The recursive query yields i =
        // 1 to 40 without any table.
        const QString src = QStringLiteral(
            "<!--report\npage: 100 x 50 mm\nmargins: 5\nfooter: Página [#page] de [#pages]\n"
            "dataset n: with recursive s(i) as (select 1 union all select i + 1 from s where i < 40) select i from s\n"
            "-->\n<table><!--rows n--><tr><td>linha [n.i]</td></tr><!--/rows--></table>");
        ReportEngine rel(m_conn.get());
        rel.LoadFromString(src);
        rel.PrepareReport();
        QVERIFY(rel.pageCount() > 2);
        const QStringList pages = rel.pageTexts();
        QVERIFY(pages.first().startsWith(QStringLiteral("linha 1\n")));
        QVERIFY(pages.last().contains(QStringLiteral("linha 40")));
        // Both placeholders take the page count on the last page. For example, with 4 pages the
        // last one ends with "Página 4 de 4".
        QVERIFY(pages.last().endsWith(QStringLiteral("Página %1 de %1").arg(rel.pageCount())));
        int lines = 0;
        for (const QString& p : pages) lines += p.count(QStringLiteral("linha "));
        // The rows are counted across all pages. 40 means a row split at a page break is neither
        // dropped nor printed twice.
        QCOMPARE(lines, 40);   // no row lost or repeated at the breaks
        const QString pdf = m_tmp.filePath(QStringLiteral("long.pdf"));
        QVERIFY(rel.ExportPdf(pdf));
        QCOMPARE(pdfInfoField(pdf, QStringLiteral("Pages")).toInt(), rel.pageCount());
    }

    // Unanswered variables render empty; a picture that is not there leaves a blank.
    void missingVariableAndImageStillRender()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("t.fr3")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The unanswered variable sits both in the dataset's SQL and in the text. The empty
        // variable builds a barcode with no value, which makeBarcode refuses. The missing file and
        // the refused barcode must each leave a blank box of the given size.
        f.write("<!--report\ndataset x: select 1 as um [vNaoRespondida]\n-->\n"
                "<p>antes[vNaoRespondida]depois</p><img src=\"nao-existe.png\" width=\"40\" height=\"20\">"
                "<img src=\"barcode:code128:[vVazia]\" width=\"100\" height=\"20\"><p>[x.um]</p>");
        f.close();
        ReportEngine rel(m_conn.get());
        QVERIFY(rel.LoadFromFile(f.fileName()));
        rel.PrepareReport();
        QCOMPARE(rel.pageCount(), 1);
        // Empty variables vanish from the text, so "antes" and "depois" join with nothing between
        // them. The dataset's query still ran, which gives the second line, 1.
        QCOMPARE(rel.pageTexts().value(0), QStringLiteral("antesdepois\n1"));
        QCOMPARE(rel.variables().keys(), (QList<QString>{QStringLiteral("vNaoRespondida"), QStringLiteral("vVazia")}));
        // The first page can still be drawn to an image at 72 dpi with the missing picture and the
        // refused barcode in it.
        QVERIFY(!rel.renderPage(0, 72).isNull());
    }

    void failingSqlRaisesDbError()
    {
        ReportEngine rel(m_conn.get());
        // Loading the engine's own source() back in checks that the source survives a round trip
        // before the failing prepare.
        rel.LoadFromString(QStringLiteral("<!--report\ndataset x: select * from tabela_que_nao_existe\n-->\n<p>[x.a]</p>"));
        rel.LoadFromString(rel.source());
        bool thrown = false;
        try {
            // The missing table makes preparation throw db::DbError. The code it carries comes
            // from the server.
            rel.PrepareReport();
        } catch (const db::DbError& e) {
            thrown = true;
            QCOMPARE(e.code(), 1146u);
        }
        QVERIFY(thrown);
        // After the throw the engine has no pages and is not prepared, so a later print does not
        // use half-built output.
        QCOMPARE(rel.pageCount(), 0);
        QVERIFY(!rel.isPrepared());
        // The connection is still usable afterwards.
        QCOMPARE(m_conn->scalar(QStringLiteral("select 2")).toInt(), 2);
    }

    // A missing template is an empty report for the engine itself: no error,
    // no pages. The screens load through LoadTemplate, which refuses it.
    void missingTemplateIsEmpty()
    {
        QList<ReportEngine::Record> records;
        // While a recorder is set, Print does not open the print dialog. It passes a Record to the
        // recorder, which here fills a local list. cleanup removes the recorder afterwards.
        ReportEngine::setRecorder([&](const ReportEngine::Record& r) { records << r; });
        ReportEngine rel(m_conn.get());
        QVERIFY(!rel.LoadFromFile(QStringLiteral("/nao/existe/Caixa.fr3")));
        QVERIFY(rel.isEmpty());
        rel.PrepareReport();
        QCOMPARE(rel.pageCount(), 0);
        // Print on an empty report still reports success and records one entry with no pages. No
        // message is shown, so screens calling the engine directly see no failure.
        QVERIFY(rel.Print());
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].templatePath, QStringLiteral("/nao/existe/Caixa.fr3"));
        QVERIFY(records[0].pageTexts.isEmpty());
        QVERIFY(Dialogs::messages().isEmpty());
    }

    void loadTemplateRefusesAMissingFile()
    {
        ReportEngine rel(m_conn.get());
        try {
            // LoadTemplate throws std::runtime_error whose message names the path. QFAIL is
            // reached only if the load is accepted.
            rel.LoadTemplate(QStringLiteral("/nao/existe/Caixa.fr3"));
            QFAIL("a missing template was accepted");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Modelo de relatório não encontrado: /nao/existe/Caixa.fr3"));
        }
        // The same call with an existing template does not throw and leaves the engine holding
        // content.
        rel.LoadTemplate(relPath(QStringLiteral("Caixa.fr3")));
        QVERIFY(!rel.isEmpty());
    }

    void recorderCapturesPrintAndPreview()
    {
        QList<ReportEngine::Record> records;
        ReportEngine::setRecorder([&](const ReportEngine::Record& r) { records << r; });
        const QString where = QStringLiteral(" where carteira = %1").arg(Q("100200301"));
        // vBas is offered but the card template never asks for it, so the record must not contain
        // it.
        auto rel = engine(QStringLiteral("ImpCart.fr3"), {{QStringLiteral("vWhe"), where}, {QStringLiteral("vBas"), QStringLiteral("x")}});
        QVERIFY(rel->Print());            // prepares on its own
        rel->LoadFromFile(relPath(QStringLiteral("ExpCart.fr3")));
        rel->PrepareReport();
        // With the recorder set, ShowPreview opens no window and adds a second record with the
        // action "preview".
        rel->ShowPreview();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].action, QStringLiteral("print"));
        QCOMPARE(records[0].templatePath, relPath(QStringLiteral("ImpCart.fr3")));
        QCOMPARE(records[0].variables.value(QStringLiteral("vWhe")).toString(), where);
        QVERIFY(!records[0].variables.contains(QStringLiteral("vBas")));   // only what the template asks
        QVERIFY(records[0].pageTexts.join(QLatin1Char(' ')).contains(QStringLiteral("JOSÉ PEREIRA LIMA")));
        QCOMPARE(records[1].action, QStringLiteral("preview"));
        QCOMPARE(records[1].templatePath, relPath(QStringLiteral("ExpCart.fr3")));
        // Nothing went through the scripted dialogs, which shows that print and preview skipped
        // the print and save dialogs.
        QVERIFY(Dialogs::recorded().isEmpty());
    }

    // The real preview window, driven through the modal seam: it shows one page
    // per prepared page and exports the PDF to the name chosen in the save dialog.
    void previewExportsPdf()
    {
        auto rel = engine(QStringLiteral("FichaATE.fr3"), {{QStringLiteral("vWhe"), voucherWhere(QStringLiteral("1234001"), 1)}});
        const QString pdf = m_tmp.filePath(QStringLiteral("preview.pdf"));
        // The queued name is the answer the scripted save dialog gives when the preview's PDF
        // export asks for a file.
        Dialogs::queueSaveFile(pdf);
        const int seen = answerModal<ReportPreview>([&] { rel->ShowPreview(); }, [&](ReportPreview* preview) {
            int pages = 0;
            // Each page of the preview is a QLabel whose accessible name starts with "Página ".
            // Counting those labels gives the pages shown.
            for (QLabel* l : preview->findChildren<QLabel*>())
                if (l->accessibleName().startsWith(QStringLiteral("Página "))) ++pages;
            QCOMPARE(pages, 1);
            // Changing the zoom must keep the value as set, and exporting must still work
            // afterwards.
            preview->setZoom(1.5);
            QCOMPARE(preview->zoom(), 1.5);
            QVERIFY(preview->exportPdf());
        });
        // The preview opened once, and the lambda's checks ran inside it.
        QCOMPARE(seen, 1);
        QVERIFY(pdfText(pdf).contains(QStringLiteral("1234001")));
        QVERIFY(Dialogs::messages().isEmpty());
    }

    // The designer renders the template as it is typed, with variables from its
    // table; SQL errors show in its status line; Save writes the source back.
    void designer()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Cart.fr3"));
        QVERIFY(QFile::copy(relPath(QStringLiteral("ImpCart.fr3")), file));
        // The designer is given the connection and the folder. Before any file is opened it holds
        // a starter source: A4 portrait with 10 mm margins and a one-page preview.
        ReportDesigner des(m_conn.get(), dir.path());
        QVERIFY(des.source().contains(QStringLiteral("page: A4 portrait")));
        QVERIFY(des.source().contains(QStringLiteral("margins: 10")));
        QCOMPARE(des.previewPageCount(), 1);

        QVERIFY(des.openFile(file));
        // With vWhe empty, the card query has no filter and prints a card for each of the
        // fixture's two clients.
        QCOMPARE(des.previewPageCount(), 2);          // vWhe left empty: a card for every client
        des.setVariable(QStringLiteral("vWhe"), QStringLiteral(" where carteira = '100200300'"));
        QCOMPARE(des.previewPageCount(), 1);
        // Renaming the table makes the preview's SQL fail. The error goes to the status line
        // instead of being thrown, and the source counts as modified.
        des.setSource(des.source().replace(QStringLiteral("from cliente"), QStringLiteral("from clientes_x")));
        QVERIFY(des.statusText().startsWith(QStringLiteral("Erro:")));
        QVERIFY(des.isModified());
        // save writes to the opened copy, never to the shipped template. Reading the copy back
        // shows the broken table name was written, and the modified flag is cleared.
        QVERIFY(des.save());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("clientes_x"));
        QVERIFY(!des.isModified());
    }

    // Pictures of the voucher, the card and the cash report for the documentation
    // (only when CLINICA_SCREENSHOT_DIR names a folder).
    void screenshots()
    {
        const QString out = qEnvironmentVariable("CLINICA_SCREENSHOT_DIR");
        // The test is skipped, not failed, when the variable is unset, so ordinary runs do not
        // write image files.
        if (out.isEmpty()) QSKIP("CLINICA_SCREENSHOT_DIR not set");
        // Each shot pairs a template with the filter that picks one fixture row. The card is
        // rendered at 300 dpi because it is small, and A4 pages at 110 dpi.
        const struct { const char* tpl; QString where; const char* file; int dpi; } shots[] = {
            {"FichaATE.fr3", voucherWhere(QStringLiteral("1234001"), 1), "relatorio-voucher.png", 110},
            {"ExpCart.fr3", QStringLiteral(" where carteira = '100200300'"), "relatorio-carteirinha.png", 300},
            {"Caixa.fr3", QStringLiteral(" where cx.status = 1 and cx.empresa = '1' and cx.usuario = '3'"), "relatorio-caixa.png", 110},
        };
        for (const auto& s : shots) {
            auto rel = engine(QString::fromLatin1(s.tpl), {{QStringLiteral("vWhe"), s.where}});
            rel->PrepareReport();
            // Only the first page is rendered and saved, under the given file name in the folder.
            QVERIFY(rel->renderPage(0, s.dpi).save(QDir(out).filePath(QString::fromLatin1(s.file))));
        }
        // Every template, for a look at all of them.
        for (const char* t : {"ImpCart.fr3", "EtiquetaLab.fr3", "ReciboLab.fr3", "ReciboCliMed.fr3", "FicInter.fr3", "PreMed.fr3"}) {
            QString where = voucherWhere(QStringLiteral("1234001"), 1);
            // The filter is chosen by the template name's prefix. Imp gets a card number, Fic a
            // hospitalisation record and Pre a prescription. Every other template keeps the
            // voucher filter.
            if (QByteArray(t).startsWith("Imp")) where = QStringLiteral(" where carteira = '100200300'");
            if (QByteArray(t).startsWith("Fic")) where = QStringLiteral(" where id = '12' and empresa = '3'");
            if (QByteArray(t).startsWith("Pre")) where = QStringLiteral(" where id = '5' and empresa = '1'");
            auto rel = engine(QString::fromLatin1(t), {{QStringLiteral("vWhe"), where}});
            // The name turns .fr3 into .png with an all- prefix. Cards and labels get 300 dpi and
            // the rest 110.
            QVERIFY(rel->ExportPng(QDir(out).filePath(QStringLiteral("all-") + QString::fromLatin1(t).replace(".fr3", ".png")),
                                   QByteArray(t).contains("Cart") || QByteArray(t).contains("Etiq") ? 300 : 110));
        }
    }
};

// QTEST_MAIN creates a full QApplication, which the print dialog, preview window and designer
// need.
QTEST_MAIN(TstReports)
#include "tst_reports.moc"
