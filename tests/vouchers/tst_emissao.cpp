// Issuing a voucher on a real server: the refusals before the payment, the
// rows written (voucher, cash credits, receivables split over the instalments,
// order, clinic case, items), the journal, and all-or-nothing when something
// fails or another station gets in the way.
#include "support/OtherWorkstation.h"
#include "support/Sql.h"
#include "support/TestDb.h"

#include "core/Journal.h"
#include "core/uFuncoes.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "screens/vouchers/EmissaoFicha.h"
#include "screens/vouchers/Ficha.h"
#include "vouchers/Vouchers.h"

#include <QLocale>
#include <QtTest>

using db::Currency;
using namespace EmissaoFicha;
using namespace vouchers;

Q_DECLARE_METATYPE(EmissaoFicha::Campo)

namespace {

// Company 1, user 5 with an open register (period 4); user 6 without one.
// Partner 10 at address 100 of company 1 offers service 20 (80,00 + 20,00) and
// service 21 (40,00 + 10,00); slots 1000-1003 in the future, 1009 in the past.
// Plan 1 is cash; plan 2 has two instalments stored latest first (60 days as
// row 10, 30 days as row 11); plan 3 three instalments.
const char* const Cenario = R"SQL(
insert into empresa (id, nome) values (1, 'MATRIZ'), (3, 'FILIAL');
insert into login (id, empresa, nome, login) values (5, 1, 'ANA', 'ana'), (6, 1, 'RUI', 'rui');
insert into cliente (id, empresa, nome, carteira, sexo) values (7, 1, 'MARIA DA SILVA', '555000007001', 'F');
insert into parceiro (id, nome, telefone) values (10, 'LABORATORIO CENTRAL', '3333-0000');
insert into pendereco (id, parceiro, empresa, logradouro, numero, bairro, cidade, uf)
  values (100, 10, 1, 'RUA A', '10', 'CENTRO', 'RECIFE', 'PE');
insert into servico (id, empresa, procedimento, descricao) values (20, 1, 'HEMO', 'HEMOGRAMA'), (21, 1, 'GLI', 'GLICEMIA');
insert into pservico (id, parceiro, servico, medico, valor, comissao, status)
  values (1, 10, 20, 0, 80, 20, 1), (2, 10, 21, 0, 40, 10, 1);
insert into agenda (id, parceiro, medico, dthinicial, endereco, status) values
  (1000, 10, 0, '2031-06-02 08:00:00', 100, 1), (1001, 10, 0, '2031-06-02 08:30:00', 100, 1),
  (1002, 10, 0, '2031-06-02 09:00:00', 100, 1), (1003, 10, 0, '2031-06-02 09:30:00', 100, 1),
  (1009, 10, 0, '2001-01-01 08:00:00', 100, 1);
insert into caixas (id, empresa, usuario, dthabertura, status) values (3, 1, 6, now(), 1), (4, 1, 5, now(), 0);
insert into planopag (id, empresa, nome) values (1, 1, 'DINHEIRO'), (2, 1, 'CARTAO 2X'), (3, 1, 'BOLETO 3X');
insert into pplanopag (id, plano, empresa, intervalo) values (10, 2, 1, 60), (11, 2, 1, 30),
  (12, 3, 1, 30), (13, 3, 1, 60), (14, 3, 1, 90);
insert into pedido (id, empresa, emppedido, cliente, empcliente, agenda, parceiro, servico, endereco, status)
  values (35, 1, 1, 7, 1, 1000, 10, 20, 100, 0), (36, 1, 1, 7, 1, 1001, 10, 20, 100, 1);
insert into climed (id, empresa, cliente, empcliente) values (8, 1, 7, 1);
insert into clicir (id, empresa, cliente, empcliente) values (8, 1, 7, 1);
)SQL";

} // namespace

class TestEmissao : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<db::Connection> conn;     // the counter, journaled
    std::unique_ptr<db::Connection> outra;    // another station / the test's eyes
    Journal journal;

    QStringList linhas(const QString& sql) { return ::linhas(*outra, sql); }
    int conta(const QString& tabela) { return ::conta(*outra, tabela); }
    void nadaGravado()
    {
        for (const char* t : Tabelas) QCOMPARE(conta(QString::fromLatin1(t)), 0);
        QCOMPARE(linhas("select status, coalesce(codbarras, '') from pedido order by id"), QStringList({"0|", "1|"}));
        QCOMPARE(conta("climed where codbarras is not null"), 0);
        QVERIFY(!conn->inTransaction());
    }
    Emitida emitida(const std::variant<Recusa, Emitida>& r)
    {
        if (auto* recusa = std::get_if<Recusa>(&r)) qWarning("refused: %s", qPrintable(recusa->mensagem));
        [&] { QVERIFY(std::holds_alternative<Emitida>(r)); }();
        return std::holds_alternative<Emitida>(r) ? std::get<Emitida>(r) : Emitida{};
    }
    // A voucher of another counter holding the slot, with the given status.
    void ocupa(int agenda, int status, int id = 90)
    {
        outra->exec(QStringLiteral("insert into atendimento (id, empresa, empatendimento, cliente, empcliente, status, "
                                   "codbarras) values (%1, 1, 1, 7, 1, %2, '%3')")
                        .arg(id)
                        .arg(status)
                        .arg(QString::number(id) + QStringLiteral("001")));
        outra->exec(QStringLiteral("insert into iatendimento (id, atendimento, empresa, empatendimento, agenda, "
                                   "parceiro, servico) values (1, %1, 1, 1, %2, 10, 20)").arg(id).arg(agenda));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>(QStringLiteral("vouchers_emissao"));
        tdb->runSql(QString::fromLatin1(Cenario));
        outra = tdb->connect();
        outra->exec(QStringLiteral("create table pedido_orig as select * from pedido"));
        outra->exec(QStringLiteral("create table caixas_orig as select * from caixas"));
    }
    void init()
    {
        for (const char* t : Tabelas) outra->exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
        outra->exec(QStringLiteral("delete from pedido"));
        outra->exec(QStringLiteral("insert into pedido select * from pedido_orig"));
        outra->exec(QStringLiteral("delete from caixas"));
        outra->exec(QStringLiteral("insert into caixas select * from caixas_orig"));
        outra->exec(QStringLiteral("update climed set codbarras = null"));
        outra->exec(QStringLiteral("update clicir set codbarras = null"));
        outra->exec(QStringLiteral("drop trigger if exists falha_item"));
        conn = tdb->connect();
        conn->setHook(&journal);
    }

    // ---------------------------------------------------------------- before the payment

    void verifica_data()
    {
        QTest::addColumn<QString>("preparo");     // run by another station first
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<EmissaoFicha::Campo>("foco");
        QTest::newRow("pronto") << "" << "" << "" << Campo::Nenhum;
        QTest::newRow("sem carteira") << "" << "carteira em branco" << MsgCliente << Campo::Carteira;
        QTest::newRow("cliente não localizado") << "" << "sem cliente" << MsgClienteNaoLocalizado << Campo::Carteira;
        QTest::newRow("sem itens") << "" << "sem itens" << MsgAgendamento << Campo::Agendamento;
        QTest::newRow("item de outro parceiro") << "" << "outro parceiro" << Ficha::MsgParceiroDiferente
                                                << Campo::Itens;
        QTest::newRow("horário tomado") << "ocupa 0" << "" << MsgHorario << Campo::Itens;
        QTest::newRow("horário de voucher cancelado") << "ocupa 3" << "" << "" << Campo::Nenhum;
        QTest::newRow("o cliente vem antes do horário") << "ocupa 0" << "carteira em branco" << MsgCliente
                                                        << Campo::Carteira;
        QTest::newRow("caixa fechado") << "" << "usuário 6" << MsgCaixa << Campo::Nenhum;
        QTest::newRow("caixa de outra empresa") << "update caixas set empresa = 3 where id = 4" << "" << MsgCaixa
                                                << Campo::Nenhum;
        QTest::newRow("horário antes do caixa") << "ocupa 0" << "usuário 6" << MsgHorario << Campo::Itens;
    }
    void verifica()
    {
        QFETCH(QString, preparo);
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        QFETCH(EmissaoFicha::Campo, foco);
        if (preparo.startsWith("ocupa")) ocupa(1002, preparo.section(' ', 1).toInt());
        else if (!preparo.isEmpty()) outra->exec(preparo);
        Ficha::Voucher p = voucher({1003, 1002});
        if (caso == "carteira em branco") p.carteira = QStringLiteral("   ");
        if (caso == "sem cliente") p.cliente = 0;
        if (caso == "sem itens") p.itens.clear();
        if (caso == "outro parceiro") p.itens.last().parceiro = p.parceiro + 1;
        if (caso == "usuário 6") p.usuario = 6;

        const auto r = Verifica(*conn, p);
        QCOMPARE(r.has_value(), !mensagem.isEmpty());
        if (r) {
            QCOMPARE(r->mensagem, mensagem);
            QCOMPARE(r->foco, foco);
        }
        QCOMPARE(conta("logsync"), 0);
    }

    // The slots checked in one statement agree with the check item by item:
    // a slot counts as held only when it is in the future, open, offered for
    // its item's service and physician, and a voucher not cancelled holds it.
    // The cheap test the issue reads first finds every held slot (and more).
    void horariosOcupados_data()
    {
        QTest::addColumn<QString>("preparo");     // "ocupa AGENDA STATUS" or a statement
        QTest::addColumn<QString>("itens");       // agenda/servico/medico ...
        QTest::addColumn<bool>("ocupado");
        QTest::newRow("livre") << "" << "1003/20/0" << false;
        QTest::newRow("tomado") << "ocupa 1002 0" << "1002/20/0" << true;
        QTest::newRow("voucher cancelado") << "ocupa 1002 3" << "1002/20/0" << false;
        QTest::newRow("horário passado") << "ocupa 1009 0" << "1009/20/0" << false;
        QTest::newRow("serviço não oferecido") << "ocupa 1002 0" << "1002/22/0" << false;
        QTest::newRow("outro médico") << "ocupa 1002 0" << "1002/20/5" << false;
        QTest::newRow("horário fechado") << "update agenda set status = 0 where id = 1002; ocupa 1002 0" << "1002/20/0"
                                         << false;
        QTest::newRow("serviço inativo") << "update pservico set status = 0 where id = 1; ocupa 1002 0" << "1002/20/0"
                                         << false;
        QTest::newRow("o segundo item tomado") << "ocupa 1002 0" << "1003/20/0 1002/21/0" << true;
        QTest::newRow("dois serviços no horário tomado") << "ocupa 1002 0" << "1002/20/0 1002/21/0" << true;
        QTest::newRow("só o serviço inativo no horário tomado")
            << "update pservico set status = 0 where id = 1; ocupa 1002 0" << "1002/20/0 1003/21/0" << false;
    }
    void horariosOcupados()
    {
        QFETCH(QString, preparo);
        QFETCH(QString, itens);
        QFETCH(bool, ocupado);
        for (const QString& passo : preparo.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
            if (passo.startsWith("ocupa")) ocupa(passo.section(' ', 1, 1).toInt(), passo.section(' ', 2, 2).toInt());
            else outra->exec(passo);
        }
        QList<Ficha::Item> lista;
        for (const QString& t : itens.split(' ')) {
            Ficha::Item it;
            it.parceiro = 10;
            it.agenda = t.section('/', 0, 0).toInt();
            it.servico = t.section('/', 1, 1).toInt();
            it.medico = t.section('/', 2, 2).toInt();
            lista << it;
        }
        qlonglong umAUm = 0;
        for (const Ficha::Item& it : lista) umAUm += outra->scalar(SqlHorarioOcupado(it)).toLongLong();
        const bool juntos = outra->scalar(SqlHorariosOcupados(lista)).toLongLong() > 0;
        const bool comFicha = outra->scalar(SqlHorariosComFicha(lista)).toLongLong() > 0;
        outra->exec("update agenda set status = 1");
        outra->exec("update pservico set status = 1");
        QCOMPARE(umAUm > 0, ocupado);
        QCOMPARE(juntos, ocupado);
        // It counts every slot a voucher points at, cancelled or not, whatever else.
        QCOMPARE(comFicha, preparo.contains(QStringLiteral("ocupa")));
    }

    // ---------------------------------------------------------------- the writes

    // Two items, 150,00 paid with 100,00 cash and 50,01 on two instalments, with
    // the server's clock set apart from the workstation's and a pt-BR locale.
    void emite_gravaTudo()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        DefineSeparadorDecimal(QChar(','));
        conn->exec(QStringLiteral("set timestamp = unix_timestamp('2030-01-31 10:20:30')"));
        Ficha::Voucher p = voucher({1003, 1001});
        p.itens[0] = item(1003, 21);
        p.valor = reais("120");
        p.comissao = reais("30");
        p.total = reais("150.01");
        p.observacao = QStringLiteral("JEJUM DE 8H, TRAZER D'AGUA");
        p.pagamentos = {{1, reais("100")}, {2, reais("50.01")}};

        const Emitida e = emitida(Emite(*conn, p));
        QLocale::setDefault(QLocale::c());
        QCOMPARE(e.id, 1);
        QCOMPARE(e.codbarras, QStringLiteral("1001"));
        QCOMPARE(e.caixa, 4);
        QCOMPARE(e.dthcadastro, QDateTime(QDate(2030, 1, 31), QTime(10, 20, 30)));
        QCOMPARE(e.vWhe, QStringLiteral(" where a.codbarras = '1001' and a.cliente = '7' and a.empcliente = '1' "
                                        "and a.status = '0' "));

        QCOMPARE(linhas("select id, empresa, empatendimento, cliente, empcliente, agenda, parceiro, servico, valor, "
                        "comissao, total, observacao, status, codbarras, dthcadastro, usucad from atendimento"),
                 QStringList({"1|1|1|7|1|0|10|0|120.0000|30.0000|150.0100|JEJUM DE 8H, TRAZER D'AGUA|0|1001|"
                              "2030-01-31 10:20:30|5"}));
        // Renumbered in list order, whatever the slots.
        QCOMPARE(linhas("select id, atendimento, empresa, empatendimento, agenda, parceiro, servico, medico, medico2, "
                        "valor, comissao, total from iatendimento order by id"),
                 QStringList({"1|1|1|1|1003|10|21|0|0|40.0000|10.0000|50.0000",
                              "2|1|1|1|1001|10|20|0|0|80.0000|20.0000|100.0000"}));
        QCOMPARE(linhas("select id, empresa, tpcaixa, caixa, dthlanc, lancamento, historico, tipo, valor, tiplanc "
                        "from fluxocaixa"),
                 QStringList({"1|1|1|4|2030-01-31 10:20:30|1001|FICHA 1001|C|100.0000|0"}));
        // The line split to the cent, the odd cent on the earliest instalment.
        QCOMPARE(linhas("select id, empresa, lancamento, empcliente, cliente, tipo, plano, dtlanc, dtvenc, parcela, "
                        "valor, recebido, historico from receber order by id"),
                 QStringList({"1|1|1001|1|7|0|2|2030-01-31 10:20:30|2030-03-02 23:59:59|11|25.0100|0|FICHA 1001",
                              "2|1|1001|1|7|0|2|2030-01-31 10:20:30|2030-04-01 23:59:59|10|25.0000|0|FICHA 1001"}));
    }

    void divideParcelas_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("partes");
        QTest::newRow("exato") << "50" << 2 << QStringList{"25", "25"};
        QTest::newRow("sobra um centavo") << "100" << 3 << QStringList{"33.34", "33.33", "33.33"};
        QTest::newRow("sobram dois") << "0.05" << 3 << QStringList{"0.03", "0.01", "0.01"};
        QTest::newRow("menos que um centavo por parte") << "0.02" << 3 << QStringList{"0.02", "0", "0"};
        QTest::newRow("uma parcela") << "1234.5" << 1 << QStringList{"1234.5"};
        QTest::newRow("frações de centavo ficam na primeira") << "10.0001" << 2 << QStringList{"5.0001", "5"};
    }
    void divideParcelas()
    {
        QFETCH(QString, valor);
        QFETCH(int, n);
        QFETCH(QStringList, partes);
        QStringList obtidas;
        Currency soma;
        for (Currency c : DivideParcelas(reais(valor.toLatin1()), n)) {
            obtidas << c.toSql();
            soma += c;
        }
        QCOMPARE(obtidas, partes);
        QCOMPARE(soma, reais(valor.toLatin1()));
    }

    // Ids and barcodes follow the company's own vouchers; each cash line is
    // its own credit and each instalment plan line its own receivables.
    void emite_idsPorEmpresa()
    {
        outra->exec(QStringLiteral("insert into atendimento (id, empresa, codbarras) values (41, 1, '41001'), "
                                   "(77, 3, '77003')"));
        outra->exec(QStringLiteral("insert into receber (id, empresa) values (9, 1), (30, 3)"));
        Ficha::Voucher p = voucher({1002});
        p.pagamentos = {{1, reais("60")}, {3, reais("10")}, {1, reais("30")}};
        const Emitida e = emitida(Emite(*conn, p));
        QCOMPARE(e.id, 42);
        QCOMPARE(e.codbarras, QStringLiteral("42001"));
        QCOMPARE(linhas("select id, valor from fluxocaixa order by id"), QStringList({"1|60.0000", "2|30.0000"}));
        QCOMPARE(linhas("select id, parcela, valor, date(dtvenc) = date(dtlanc) + interval 30 day from receber "
                        "where empresa = 1 and plano = 3 order by id"),
                 QStringList({"10|12|3.3400|1", "11|13|3.3300|0", "12|14|3.3300|0"}));
    }

    // The order becomes finalized with the barcode and what was paid; the
    // clinic case gets the barcode.
    void emite_pedidoECasoClinico_data()
    {
        QTest::addColumn<int>("cliTip");
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("pedido") << 0
                                << "select concat_ws('|', status, token, payerid, idtransacao, totalpago, codbarras) "
                                   "from pedido where id = 35"
                                << "1|TK-1001|5|1|100.0000|1001";
        QTest::newRow("clínica médica") << 1 << "select concat_ws('|', (select codbarras from climed), "
                                                "(select coalesce(codbarras, '-') from clicir))"
                                        << "1001|-";
        QTest::newRow("clínica cirúrgica") << 2 << "select concat_ws('|', (select coalesce(codbarras, '-') from "
                                                   "climed), (select codbarras from clicir))"
                                           << "-|1001";
    }
    void emite_pedidoECasoClinico()
    {
        QFETCH(int, cliTip);
        QFETCH(QString, consulta);
        QFETCH(QString, esperado);
        Ficha::Voucher p = voucher({1000});
        if (cliTip == 0) p.pedido = 35;
        p.cliTip = cliTip;
        p.cliEmp = 1;
        p.cliID = 8;
        emitida(Emite(*conn, p));
        QCOMPARE(outra->scalar(consulta).toString(), esperado);
        if (cliTip != 0) QCOMPARE(linhas("select status from pedido where id = 35"), QStringList({"0"}));
    }

    // A clinic case already billed (its voucher completed at another counter,
    // or the case generated twice) is not billed again: nothing is written.
    void emite_casoJaFaturado()
    {
        outra->exec(QStringLiteral("update climed set codbarras = '999' where id = 8"));
        Ficha::Voucher p = voucher({1000});
        p.cliTip = 1;
        p.cliEmp = 1;
        p.cliID = 8;
        const auto r = Emite(*conn, p);
        QVERIFY(std::holds_alternative<Recusa>(r));
        QCOMPARE(std::get<Recusa>(r).mensagem, MsgCasoFaturado);
        QCOMPARE(linhas("select codbarras from climed where id = 8"), QStringList({"999"}));
        QCOMPARE(conta("atendimento"), 0);
        QCOMPARE(conta("logsync"), 0);
    }

    // Each write is journaled once, in order, with consecutive ids; reads and
    // the slot lock are not.
    void emite_diario()
    {
        Ficha::Voucher p = voucher({1000, 1001});
        p.pedido = 35;
        p.pagamentos = {{1, reais("150")}, {2, reais("50")}};
        emitida(Emite(*conn, p));
        const QStringList diario = linhas("select concat(id, ' ', origem, ' ', left(`sql`, 22)) from logsync "
                                          "order by id");
        QCOMPARE(diario, QStringList({"1 -1 INSERT INTO atendiment", "2 -1 INSERT INTO fluxocaixa",
                                      "3 -1 insert into receber (i", "4 -1 insert into receber (i",
                                      "5 -1 update pedido set toke", "6 -1 INSERT INTO iatendimen",
                                      "7 -1 INSERT INTO iatendimen"}));
        QVERIFY(outra->scalar("select min(`sql` like '%\r\n') from logsync").toBool());
    }

    // ---------------------------------------------------------------- refused or failed: nothing written

    void emite_recusaNaTransacao_data()
    {
        QTest::addColumn<QString>("meioTempo");   // another station, after the checks, before the writes
        QTest::addColumn<int>("pedido");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("horário tomado") << "ocupa" << 0 << MsgHorario;
        QTest::newRow("caixa fechado") << "update caixas set status = 1" << 0 << MsgCaixa;
        QTest::newRow("pedido finalizado") << "update pedido set status = 1 where id = 35" << 35
                                           << MsgPedidoFinalizado;
    }
    void emite_recusaNaTransacao()
    {
        QFETCH(QString, meioTempo);
        QFETCH(int, pedido);
        QFETCH(QString, mensagem);
        Ficha::Voucher p = voucher({1000, 1002});
        p.pedido = pedido;
        QVERIFY(!Verifica(*conn, p));
        if (meioTempo == "ocupa") ocupa(1002, 0);
        else outra->exec(meioTempo);
        const auto r = Emite(*conn, p);
        QVERIFY(std::holds_alternative<Recusa>(r));
        QCOMPARE(std::get<Recusa>(r).mensagem, mensagem);
        QCOMPARE(conta("iatendimento where atendimento <> 90"), 0);
        QCOMPARE(conta("atendimento where id <> 90"), 0);
        QCOMPARE(conta("fluxocaixa") + conta("receber") + conta("logsync"), 0);
        QCOMPARE(conta("pedido where status = 1 and codbarras is not null"), 0);
        QVERIFY(!conn->inTransaction());
    }

    // A slot whose voucher was cancelled is booked again.
    void emite_horarioDeVoucherCancelado()
    {
        ocupa(1002, 3);
        const Emitida e = emitida(Emite(*conn, voucher({1000, 1002})));
        QCOMPARE(conta(QStringLiteral("iatendimento where agenda = 1002 and atendimento = %1").arg(e.id)), 1);
    }

    // The last write fails: the voucher, payments, order and case are undone
    // with their journal rows, the error reaches the caller, and once the cause
    // is gone the same voucher goes through.
    void emite_falhaNoUltimoComandoDesfazTudo()
    {
        outra->exec(QStringLiteral("create trigger falha_item before insert on iatendimento for each row "
                                   "signal sqlstate '45000' set message_text = 'disco cheio'"));
        Ficha::Voucher p = voucherDoPedido({1000});
        p.pagamentos = {{1, reais("50")}, {2, reais("50")}};
        QString erro;
        try {
            Emite(*conn, p);
        } catch (const db::DbError& e) {
            erro = e.message();
        }
        QCOMPARE(erro, QStringLiteral("disco cheio"));
        nadaGravado();

        outra->exec(QStringLiteral("drop trigger falha_item"));
        emitida(Emite(*conn, p));
        QCOMPARE(conta("atendimento"), 1);
        QCOMPARE(conta("logsync"), 7);
    }

    // A barcode held already (another company's voucher, an imported one):
    // the voucher takes a free one, and only its own rows are written and journaled.
    void emite_codigoJaTomado()
    {
        outra->exec(QStringLiteral("insert into atendimento (id, empresa, codbarras) values (5, 3, '1001')"));
        const Emitida e = emitida(Emite(*conn, voucher({1002})));
        QCOMPARE(e.id, 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^[1-8]1001$")).match(e.codbarras).hasMatch(), qPrintable(e.codbarras));
        QCOMPARE(conta("atendimento"), 2);
        QCOMPARE(conta("iatendimento"), 1);
        QCOMPARE(conta("logsync"), 3);
        QCOMPARE(linhas("select count(*) from logsync where `sql` like '%" + e.codbarras + "%'"), QStringList({"2"}));
    }

    // Another station stores the voucher id, or the barcode, we computed: the
    // whole unit is done again with the next ones, nothing of the first
    // attempt is left and it is not journaled.
    void emite_chaveTomadaPorOutraEstacao_data()
    {
        QTest::addColumn<QString>("intruso");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("codbarras");
        QTest::newRow("id do voucher") << "insert into atendimento (id, empresa, codbarras) values (1, 1, 'X')" << 2
                                       << "^2001$";
        // Four draws of 1001 clash, then a random digit goes in front.
        QTest::newRow("código de barras")
            << "insert into atendimento (id, empresa, codbarras) values (1, 3, '1001')" << 1 << "^[1-8]1001$";
        QTest::newRow("lançamento do caixa")
            << "insert into fluxocaixa (id, empresa, caixa, valor) values (1, 1, 99, 1)" << 1 << "^1001$";
    }
    void emite_chaveTomadaPorOutraEstacao()
    {
        QFETCH(QString, intruso);
        QFETCH(int, id);
        QFETCH(QString, codbarras);
        Emitida e;
        {
            // Between the unit's reads and its writes (the writes go in one
            // exchange, the voucher's first).
            OtherWorkstation other(*conn, *outra, QStringLiteral("INSERT INTO atendimento"), intruso);
            e = emitida(Emite(*conn, voucher({1002})));
            QCOMPARE(other.writes(), 1);
        }
        QCOMPARE(e.id, id);
        QVERIFY2(QRegularExpression(codbarras).match(e.codbarras).hasMatch(), qPrintable(e.codbarras));
        QCOMPARE(conta("iatendimento"), 1);
        QCOMPARE(conta(QStringLiteral("atendimento where codbarras = '%1'").arg(e.codbarras)), 1);
        QCOMPARE(conta("logsync"), 3);
        // The voucher and its cash credit name the barcode that was kept.
        QCOMPARE(linhas("select count(*) from logsync where `sql` like '%" + e.codbarras + "%'"), QStringList({"2"}));
    }
};

QTEST_MAIN(TestEmissao)
#include "tst_emissao.moc"
