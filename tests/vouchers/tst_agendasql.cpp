// Scheduling rules without widgets: the procedure search, the partner ranking
// (both forms agree), the free-slot list, the confirmation rule, and
// availability entry's refusals, origins and insert.
#include "support/LocalRows.h"
#include "support/OtherWorkstation.h"
#include "support/TestDb.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/RowSet.h"
#include "screens/vouchers/AgendaSql.h"
#include "screens/vouchers/DispAgenda.h"

#include <QtTest>

using db::Currency;

namespace {

Currency reais(const char* texto)
{
    Currency c;
    // Any text Currency::parse cannot read is not reported, because its result is ignored; the
    // caller gets whatever c holds after the attempt.
    Currency::parse(QString::fromLatin1(texto), &c);
    return c;
}

} // namespace

class TestAgendaSql : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    // A single connection, opened in initTestCase after the fixture is loaded, serves every test
    // below. insereAgenda removes the rows it adds so later reads of agenda still see the fixture.
    std::unique_ptr<db::Connection> conn;

    // The rows of a statement, each as "col|col|...".
    QStringList linhas(const QString& sql, const QStringList& colunas)
    {
        // Values are read by column name through RowSet and turned to text with
        // QVariant::toString, so a Currency or datetime appears in whatever text form its variant
        // gives.
        db::RowSet rs(conn.get());
        rs.open(sql);
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList v;
            for (const QString& c : colunas) v << rs.value(r, c).toString();
            out << v.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList todasColunas(const QString& sql)
    {
        // This reads through the raw cursor rather than RowSet: every column the server returns,
        // in server order, as the server's own text. Two statements therefore compare equal only
        // when their bytes match, not merely their typed values.
        auto rs = conn->select(sql);
        QStringList out;
        while (rs->next()) {
            QStringList v;
            // A row (7, 0, NULL) becomes "7|0|<null>", which keeps a NULL apart from an empty
            // string.
            for (int i = 0; i < rs->fieldCount(); ++i) v << (rs->isNull(i) ? QStringLiteral("<null>") : QString::fromUtf8(rs->data(i), int(rs->size(i))));
            out << v.join(QLatin1Char('|'));
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>(QStringLiteral("vouchers_agendasql"));
        // The fixture is loaded before the connection is made, so conn sees every fixture row from
        // the first test on.
        tdb->loadFile(TestDb::sourcePath(QStringLiteral("tests/vouchers/agenda-fixture.sql")));
        conn = tdb->connect();
    }

    // ---- procedures

    void procedimentos_data()
    {
        QTest::addColumn<QString>("busca");
        QTest::addColumn<QStringList>("ids");
        // Ordered by description; a service with two prices once; no inactive-only service.
        QTest::newRow("vazia") << "" << QStringList{"10", "13", "11", "12", "15"};
        // A search of blanks expects the same full list as the empty search.
        QTest::newRow("so espacos") << "   " << QStringList{"10", "13", "11", "12", "15"};
        QTest::newRow("codigo") << "ECG" << QStringList{"11"};
        QTest::newRow("termo da especialidade") << "ARRITMIA" << QStringList{"10", "11"};
        QTest::newRow("descricao da especialidade") << "CORACAO" << QStringList{"10", "11"};
        QTest::newRow("termo do exame") << "SANGUE" << QStringList{"12"};
        QTest::newRow("nome do exame") << "ELETRO" << QStringList{"11"};
        QTest::newRow("aspas") << "D'AGUA" << QStringList{"15"};
        QTest::newRow("sem preco ativo") << "AVALIACAO" << QStringList{};
        // The trailing space stays in the term, and the row still expects service 12.
        QTest::newRow("espaco no fim conta") << "HEMOGRAMA " << QStringList{"12"};
        QTest::newRow("nada") << "XYZ" << QStringList{};
    }
    void procedimentos()
    {
        QFETCH(QString, busca);
        QFETCH(QStringList, ids);
        QCOMPARE(linhas(AgendaSql::SqlProcedimentos(busca), {"id"}), ids);
        // The empty form must return no rows at all. It is checked on every data row, although it
        // takes no argument.
        QVERIFY(linhas(AgendaSql::SqlProcedimentosVazio(), {"id"}).isEmpty());
    }

    // ---- ranking

    void ranking_data()
    {
        QTest::addColumn<int>("empresa");
        QTest::addColumn<int>("servico");
        QTest::addColumn<QStringList>("esperado");   // parceiro|medico|nome|total|ultatendimento
        // The order traced: partners never attended (empty last attendance) come first, ascending
        // by partner (2, 3, 6, 7, 7). Partner 7's physicians 0 and 5 come before its dated
        // physician 4 at 2026-01-05. The two rows at 2026-01-10 then fall by partner (1 before 5),
        // and 2026-02-01 comes last.
        QTest::newRow("servico 10, empresa 1") << 1 << 10 << QStringList{
            "2|0|CLINICA BETA|105.0000|",
            "3|0|LAB GAMA|90.0000|",
            "6|2|CLINICA ZETA - DRA MARIA|150.0000|",
            "7|0|CLINICA ETA|70.0000|",
            "7|5|CLINICA ETA - DR LUIS|76.0000|",
            "7|4|CLINICA ETA - DR ANA|75.0000|2026-01-05T08:00:00",
            "1|0|CLINICA ALFA|120.0000|2026-01-10T10:00:00",
            "5|0|CLINICA EPSILON|130.0000|2026-01-10T10:00:00",
            "6|1|CLINICA ZETA - DR JOAO|150.0099|2026-02-01T08:00:00",
        };
        QTest::newRow("servico 10, empresa 2") << 2 << 10 << QStringList{
            "4|0|CLINICA DELTA|80.0000|",
            "1|0|CLINICA ALFA|120.0000|2026-01-10T10:00:00",
        };
        QTest::newRow("servico 11") << 1 << 11 << QStringList{"1|0|CLINICA ALFA|45.0000|2026-01-10T10:00:00"};
        // Service 14 has no active price, so no partner is ranked, and the cursor check below
        // expects -1.
        QTest::newRow("servico sem preco ativo") << 1 << 14 << QStringList{};
    }
    void ranking()
    {
        QFETCH(int, empresa);
        QFETCH(int, servico);
        QFETCH(QStringList, esperado);
        const QStringList cols{"parceiro", "medico", "nome", "total", "ultatendimento"};
        db::RowSet rs(conn.get());
        AgendaSql::PreparaParceiros(rs, empresa, servico);
        rs.open();
        QStringList obtido;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList v;
            for (const QString& c : cols) {
                const QVariant x = rs.value(r, c);
                // A Currency is written through toSql. A valid datetime is written as ISO text,
                // and anything else through toString; a null last attendance is not a valid
                // datetime and so renders as an empty field, as the expected rows show.
                v << (x.userType() == qMetaTypeId<Currency>() ? x.value<Currency>().toSql()
                                                                : x.toDateTime().isValid()
                                 ? x.toDateTime().toString(Qt::ISODate) : x.toString());
            }
            obtido << v.join(QLatin1Char('|'));
        }
        for (QString& e : esperado) {
            QStringList p = e.split(QLatin1Char('|'));
            // Field 3 (total) is sent through Currency and back to toSql, so "105.0000" is
            // compared in Currency's own SQL text rather than as a literal.
            p[3] = reais(p[3].toLatin1().constData()).toSql();
            e = p.join(QLatin1Char('|'));
        }
        QCOMPARE(obtido, esperado);
        // After open the current row is 0 when there are rows and -1 when the set is empty.
        QCOMPARE(rs.current(), esperado.isEmpty() ? -1 : 0);
    }

    // The indexed form returns the joined form's rows, every column, in its
    // order. The joined form leaves open the order of one partner's rows with
    // the same last attendance (here partner 7's physicians 0 and 5, never
    // attended); the indexed form puts them by physician id.
    void ranking_formasIguais_data()
    {
        QTest::addColumn<int>("empresa");
        QTest::addColumn<int>("servico");
        // 3 companies × 6 services gives 18 rows. They include service 14, with no active price,
        // where both forms should return nothing.
        for (int e : {1, 2, 3})
            for (int s : {10, 11, 12, 13, 14, 15})
                QTest::addRow("empresa %d servico %d", e, s) << e << s;
    }
    void ranking_formasIguais()
    {
        QFETCH(int, empresa);
        QFETCH(int, servico);
        const QStringList rapida = todasColunas(AgendaSql::SqlParceiros(empresa, servico));
        const QStringList juncao = todasColunas(AgendaSql::SqlParceirosJuncao(empresa, servico));
        // The order both fix: last attendance, then partner.
        auto chaves = [](const QStringList& linhas) {
            QStringList k;
            for (const QString& l : linhas) {
                const QStringList c = l.split(QLatin1Char('|'));
                // Fields 6 and 0 of each raw row are the key both forms fix (last attendance, then
                // partner). The order inside a tie is left out of this key.
                k << c[6] + QLatin1Char('|') + c[0];
            }
            return k;
        };
        // The keys must match in sequence. The full rows are then compared only after sorting, so
        // two rows of one partner that are swapped between the forms still pass, while any
        // difference in a column fails.
        QCOMPARE(chaves(rapida), chaves(juncao));
        QStringList a = rapida, b = juncao;
        a.sort();
        b.sort();
        QCOMPARE(a, b);
    }

    // ---- free slots

    void agenda_data()
    {
        QTest::addColumn<int>("servico");
        QTest::addColumn<int>("parceiro");
        QTest::addColumn<int>("medico");
        QTest::addColumn<QStringList>("ids");
        // Soonest first, at the partner's addresses of every company (107 is at
        // company 2's); not 103 (past), 104 (inactive), 105 (item of a cancelled
        // voucher), 106 (item of a live voucher).
        QTest::newRow("parceiro 1") << 10 << 1 << 0 << QStringList{"102", "101", "107"};
        QTest::newRow("medico do parceiro") << 10 << 6 << 1 << QStringList{"108"};
        QTest::newRow("outro medico") << 10 << 6 << 2 << QStringList{"109"};
        // Partner 6 prices service 10 only for physicians 1 and 2, so physician 0 gets no slots
        // there.
        QTest::newRow("medico sem preco do parceiro") << 10 << 6 << 0 << QStringList{};
        QTest::newRow("preco inativo") << 10 << 2 << 3 << QStringList{};
        // Service 11 lists the same slots as service 10, because partner 1 has an active price for
        // both.
        QTest::newRow("outro servico do parceiro") << 11 << 1 << 0 << QStringList{"102", "101", "107"};
        QTest::newRow("servico que o parceiro nao faz") << 12 << 1 << 0 << QStringList{};
    }
    void agenda()
    {
        QFETCH(int, servico);
        QFETCH(int, parceiro);
        QFETCH(int, medico);
        QFETCH(QStringList, ids);
        db::RowSet rs(conn.get());
        AgendaSql::PreparaAgenda(rs, servico, parceiro, medico);
        rs.open();
        QStringList obtido;
        // Only the id column is compared; agenda_colunas checks the other columns of one slot.
        for (int r = 0; r < rs.rowCount(); ++r) obtido << rs.value(r, QStringLiteral("id")).toString();
        QCOMPARE(obtido, ids);
    }

    // What a listed slot carries: its price, address, service and the start as shown.
    void agenda_colunas()
    {
        db::RowSet rs(conn.get());
        // Service 10, partner 6, physician 1 lists exactly slot 108, as the agenda data row shows.
        AgendaSql::PreparaAgenda(rs, 10, 6, 1);
        rs.open();
        QCOMPARE(rs.rowCount(), 1);
        QCOMPARE(rs.asCurrency("valor"), reais("120.005"));
        QCOMPARE(rs.asCurrency("comissao"), reais("30.0049"));
        // The total is kept unrounded here: 120.005 + 30.0049 = 150.0099.
        QCOMPARE(rs.asCurrency("total"), reais("150.0099"));
        QCOMPARE(rs.asInt("idservico"), 10);
        QCOMPARE(rs.asString("descricao"), QStringLiteral("CONSULTA CARDIOLOGICA"));
        QCOMPARE(rs.asString("logradouro"), QStringLiteral("RUA F"));
        // The expected text is built from the stored start read back from the server, so the check
        // does not depend on the test clock or the time zone.
        const QDateTime inicio = conn->scalar("select dthinicial from agenda where id = 108").toDateTime();
        QCOMPARE(rs.asString("ndthinicial"), inicio.toString(QStringLiteral("dd/MM/yyyy 'ás' HH:mm")));
    }

    // ---- confirmation

    void confirma_data()
    {
        using namespace AgendaSql;
        QTest::addColumn<bool>("temProc");
        QTest::addColumn<bool>("temParc");
        QTest::addColumn<bool>("temHor");
        QTest::addColumn<int>("procId");
        QTest::addColumn<QList<int>>("parc");    // parceiro, medico, servico
        QTest::addColumn<QList<int>>("hor");     // id, parceiro, medico, servico
        QTest::addColumn<bool>("aceita");
        // p is partner 6 / physician 1 / service 10, and h is slot 108 with the same triple. Every
        // accepted case must bring these four ids together.
        const QList<int> p{6, 1, 10}, h{108, 6, 1, 10};
        QTest::newRow("tudo certo") << true << true << true << 10 << p << h << true;
        QTest::newRow("sem procedimento") << false << true << true << 10 << p << h << false;
        QTest::newRow("sem parceiro") << true << false << true << 10 << p << h << false;
        QTest::newRow("sem horario") << true << true << false << 10 << p << h << false;
        // The procedure is 11, but the partner's service is 10, so the pair does not match.
        QTest::newRow("parceiro de outro procedimento") << true << true << true << 11 << p << h << false;
        QTest::newRow("horario de outro parceiro") << true << true << true << 10 << p << QList<int>{101, 1, 0, 10} << false;
        QTest::newRow("horario de outro medico") << true << true << true << 10 << p << QList<int>{109, 6, 2, 10} << false;
        QTest::newRow("horario de outro servico") << true << true << true << 10 << p << QList<int>{108, 6, 1, 11} << false;
    }
    void confirma()
    {
        QFETCH(bool, temProc);
        QFETCH(bool, temParc);
        QFETCH(bool, temHor);
        QFETCH(int, procId);
        QFETCH(QList<int>, parc);
        QFETCH(QList<int>, hor);
        QFETCH(bool, aceita);
        // Each optional stays empty when its flag is false, which stands for a choice not yet
        // made.
        std::optional<AgendaSql::Procedimento> pr;
        std::optional<AgendaSql::Parceiro> pa;
        std::optional<AgendaSql::Horario> ho;
        if (temProc) pr = AgendaSql::Procedimento{procId};
        if (temParc) pa = AgendaSql::Parceiro{parc[0], parc[1], parc[2]};
        // The slot carries the unrounded amounts from agenda_colunas, so the check below shows the
        // rounding that Confirma itself does.
        if (temHor)
            ho = AgendaSql::Horario{hor[0], hor[1], hor[2], hor[3], reais("120.005"), reais("30.0049"),
                                    reais("150.0099")};
        const auto e = AgendaSql::Confirma(pr, pa, ho);
        QCOMPARE(e.has_value(), aceita);
        if (!aceita) return;
        QCOMPARE(e->agenda, 108);
        QCOMPARE(e->parceiro, 6);
        QCOMPARE(e->medico, 1);
        QCOMPARE(e->servico, 10);
        // Each brought to cents on its own, halves away from zero.
        QCOMPARE(e->valor, reais("120.01"));
        QCOMPARE(e->comissao, reais("30"));
        QCOMPARE(e->total, reais("150.01"));
    }

    // ---- availability entry

    void horaProposta_data()
    {
        QTest::addColumn<QDateTime>("agora");
        QTest::addColumn<QTime>("hora");
        const QDate d(2026, 12, 13);
        // The proposal lands four hours later with the seconds dropped: 09:15:42 becomes 13:15.
        // From 21:30 it wraps past midnight to 01:30, and from 20:00 it gives 00:00.
        QTest::newRow("manha") << QDateTime(d, QTime(9, 15, 42)) << QTime(13, 15);
        QTest::newRow("vira a meia-noite") << QDateTime(d, QTime(21, 30)) << QTime(1, 30);
        QTest::newRow("exatamente 20h") << QDateTime(d, QTime(20, 0)) << QTime(0, 0);
    }
    void horaProposta()
    {
        QFETCH(QDateTime, agora);
        QFETCH(QTime, hora);
        QCOMPARE(DispAgenda::HoraProposta(agora), hora);
    }

    void verifica_data()
    {
        QTest::addColumn<QDateTime>("inicio");
        QTest::addColumn<int>("endereco");      // -1: none picked
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("foco");
        const QDateTime agora(QDate(2026, 12, 13), QTime(10, 0));
        const QString data = QStringLiteral("Informe uma data/hora maior que a atual!");
        const QString end = QStringLiteral("Informe o endereço de atendimento!");
        QTest::newRow("depois") << agora.addSecs(60) << 1 << "" << int(DispAgenda::Campo::Nenhum);
        // A start equal to now is refused just like an earlier one; only a start strictly later
        // passes.
        QTest::newRow("agora") << agora << 1 << data << int(DispAgenda::Campo::Data);
        QTest::newRow("antes") << agora.addSecs(-60) << 1 << data << int(DispAgenda::Campo::Data);
        QTest::newRow("sem endereco") << agora.addDays(1) << -1 << end << int(DispAgenda::Campo::Endereco);
        // When both checks fail, the date is reported first and gets the focus, so the date check
        // runs before the address check.
        QTest::newRow("antes e sem endereco") << agora.addSecs(-60) << -1 << data << int(DispAgenda::Campo::Data);
    }
    void verifica()
    {
        QFETCH(QDateTime, inicio);
        QFETCH(int, endereco);
        QFETCH(QString, mensagem);
        QFETCH(int, foco);
        const QDateTime agora(QDate(2026, 12, 13), QTime(10, 0));
        // The -1 sentinel from the data becomes nullopt, meaning no address was picked.
        const auto r = DispAgenda::Verifica(agora, inicio, endereco < 0 ? std::nullopt : std::optional<int>(endereco));
        // An accepted entry yields no result. It is compared as an empty message with focus
        // Nenhum, so one QCOMPARE covers both outcomes.
        QCOMPARE(r ? r->mensagem : QString(), mensagem);
        QCOMPARE(r ? int(r->foco) : int(DispAgenda::Campo::Nenhum), foco);
    }

    void textoConfirmacao()
    {
        // The date appears as dd/MM/yyyy and the time as HH:mm, with a zero-padded minute (08:05).
        QCOMPARE(DispAgenda::TextoConfirmacao(QStringLiteral("MARIA"), QDateTime(QDate(2026, 12, 14), QTime(8, 5))),
                 QStringLiteral("MARIA, confirma o lançamento da agenda 14/12/2026 08:05 para o parceiro?"));
    }

    // Each origin reads its opener's rows; only the clinic origins carry a second physician.
    void origens_data()
    {
        QTest::addColumn<int>("origem");
        QTest::addColumn<QString>("lido");       // parceiro|medico|medico2|nome|telefone
        QTest::newRow("agendamento") << 0 << "6|1|0|CLINICA ZETA - DR JOAO|(71) 6666";
        QTest::newRow("orcamento") << 1 << "6|1|0|CLINICA ZETA - DR JOAO|(71) 6666";
        // The source row holds medico2 = 2 for every origin. Only origins 2 and 3 carry it
        // through; 0 and 1 read it as 0.
        QTest::newRow("clinica medica") << 2 << "6|1|2|CLINICA ZETA - DR JOAO|(71) 6666";
        QTest::newRow("clinica cirurgica") << 3 << "6|1|2|CLINICA ZETA - DR JOAO|(71) 6666";
        // Origins outside 0..3 read an all-zero, empty partner even though a source was registered
        // for them.
        QTest::newRow("fora da tabela") << 4 << "0|0|0||";
        QTest::newRow("negativa") << -1 << "0|0|0||";
    }
    void origens()
    {
        QFETCH(int, origem);
        QFETCH(QString, lido);
        db::RowSet linha, exibicao;
        QVERIFY(fillLocal(linha, {fieldDef("parceiro", db::FieldType::Integer), fieldDef("medico", db::FieldType::Integer),
                                  fieldDef("medico2", db::FieldType::Integer)},
                          {{6, 1, 2}}));
        QVERIFY(fillLocal(exibicao, {fieldDef("nome", db::FieldType::Text, 120), fieldDef("telefone", db::FieldType::Text, 80)},
                          {{"CLINICA ZETA - DR JOAO", "(71) 6666"}}));
        int avisos = 0;
        // The same source is registered for every origin from -1 to 4, including the out-of-range
        // ones. Any difference between origins therefore comes from DispAgenda alone.
        for (int o = -1; o <= 4; ++o)
            DispAgenda::DefineFonte(o, {[&] { return &linha; }, [&] { return &exibicao; }, [&avisos] { ++avisos; }});
        const DispAgenda::Parceiro p = DispAgenda::LeParceiro(origem);
        QCOMPARE(QStringLiteral("%1|%2|%3|%4|%5").arg(p.parceiro).arg(p.medico).arg(p.medico2).arg(p.nome, p.telefone), lido);
        const bool valida = origem >= 0 && origem <= 3;
        // Avisa returns true only for origins 0..3. It calls the registered warning exactly once
        // for those and not at all for the others.
        QCOMPARE(DispAgenda::Avisa(origem), valida);
        QCOMPARE(avisos, valida ? 1 : 0);
        // Registering an empty source clears each origin, so the read below shows that a cleared
        // opener gives partner 0 rather than the stale row.
        for (int o = -1; o <= 4; ++o) DispAgenda::DefineFonte(o, {});
        QCOMPARE(DispAgenda::LeParceiro(origem).parceiro, 0);    // an opener that is gone reads nothing
    }

    void enderecos()
    {
        // Every address of the partner, whatever company it is registered for.
        QCOMPARE(linhas(DispAgenda::SqlEnderecos(1), {"id", "nendereco"}),
                 (QStringList{"1|RUA A, Nº 10, CENTRO, SALVADOR-BA Ref.: SALA 1",
                              "8|RUA A2, Nº 12, CENTRO, FEIRA DE SANTANA-BA Ref.: TERREO"}));
        QCOMPARE(linhas(DispAgenda::SqlEnderecos(5), {"id"}), (QStringList{"5", "6"}));
        QCOMPARE(linhas(DispAgenda::SqlEnderecos(4), {"id"}), QStringList{"4"});
    }

    // The next id over the whole table, written bare; a clash takes the next one.
    void insereAgenda()
    {
        const QDateTime inicio(QDate(2027, 1, 5), QTime(14, 30));
        DispAgenda::Parceiro p;
        p.parceiro = 6;
        p.medico = 1;
        p.medico2 = 2;
        // Only id and status are written unquoted. The start is written as 'yyyy-MM-dd HH:mm:ss'
        // after a space, and the statement ends with a semicolon.
        QCOMPARE(DispAgenda::SqlInsereAgenda(111, p, inicio, 7),
                 QStringLiteral("insert into agenda (id,parceiro,medico,medico2,dthinicial,endereco,status) values "
                                "(111,'6','1','2', '2027-01-05 14:30:00','7',1);"));
        // maior is the highest id over the whole table, not per partner or company.
        const int maior = conn->scalar("select max(id) from agenda").toInt();

        auto outraConexao = tdb->connect();
        int id = 0;
        {
            // On a second connection, the other station writes a row with id maior+1 once, when
            // conn sends its "insert into agenda". The id computed from maior then clashes.
            OtherWorkstation outra(*conn, *outraConexao, QStringLiteral("insert into agenda"),
                                   QStringLiteral("insert into agenda (id,parceiro,medico,endereco,status) "
                                                  "values (%1,3,0,3,1)").arg(maior + 1));
            id = DispAgenda::InsereAgenda(*conn, p, inicio, 7);
            // Exactly one intervening write ran, so the clash really happened during InsereAgenda.
            QCOMPARE(outra.writes(), 1);
        }
        // After the clash with maior+1, the insert moves to the next id, maior+2, and returns it.
        QCOMPARE(id, maior + 2);
        QCOMPARE(conn->scalar(QStringLiteral("select concat_ws('|', parceiro, medico, medico2, dthinicial, endereco, status) "
                                             "from agenda where id = %1").arg(id)).toString(),
                 QStringLiteral("6|1|2|2027-01-05 14:30:00|7|1"));
        // Both the station's row and the test's row have ids above maior. Deleting them restores
        // the fixture for tests that run later on the shared connection.
        conn->exec(QStringLiteral("delete from agenda where id > %1").arg(maior));
    }
};

QTEST_MAIN(TestAgendaSql)
#include "tst_agendasql.moc"
