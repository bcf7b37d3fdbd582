// Clinic cases without a window: the item and case rules of both kinds, the
// bill split of a case's voucher, the list search on a real server, and the
// save of a case with its items (numbering, a voucher issued meanwhile, a
// number taken by another station, a cut at each command, stations racing).
#include "support/FaultProxy.h"
#include "support/OtherWorkstation.h"
#include "support/Stations.h"
#include "support/TestDb.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "screens/clinic/CasoClinico.h"
#include "screens/clinic/VoucherCaso.h"

#include <QtTest>

using db::Currency;
using Linhas = QList<std::pair<int, qint64>>;
using namespace CasoClinico;

// Exercises the clinic case rules of both kinds, Medica and Cirurgica, against a test database
// seeded once from kFixture, emptying the case, item and logsync tables before every test. The
// pure checks run on in-memory values: item and case validation, editor layout, voucher checks and
// split, and the observation text. The search tests insert cases straight into climed and compare
// the ids that SqlPesquisa returns, in order. The save tests build an unsaved case with Aberto,
// call Grava, then read rows back through itensDe and um. The fault and race tests hand a save
// closure to cutAtEveryCommand or race, which run it on their own connections. The metatype
// declaration lets QTest data columns carry const Tipo*.
Q_DECLARE_METATYPE(const CasoClinico::Tipo*)

namespace {

// Seed rows for every test. Clients 1 and 2 belong to company 1 and client 3 to company 2. Partner
// 71 has an address only at company 1, and its price row for service 2002 has status 0.
// parceiroVendeServico depends on that address and that status, and the search rows refer to
// clients 1 to 3 by id and company.
const char* kFixture = R"(
INSERT INTO cliente (id, empresa, nome, cpf, sexo, senha, carteira, tipo) VALUES
  (1, 1, 'MARIA JOSE DA SILVA', '12345678909', 'F', 'x', '100000001001', 0),
  (2, 1, 'JOSE MARIA SANTOS', '98765432100', 'M', 'x', '300000003003', 0),
  (3, 2, 'MARIA JOSEFA LIMA', '12345000000', 'F', 'x', '200000002002', 0);
INSERT INTO parceiro (id, nome, telefone) VALUES (71, 'CLÍNICA SÃO LUCAS', '(81) 3355-7100'), (8, 'DR. PAULO', '');
INSERT INTO pendereco (id, parceiro, empresa, logradouro) VALUES (1, 71, 1, 'RUA A');
INSERT INTO servico (id, empresa, procedimento, descricao) VALUES
  (1154, 1, 'CLINICA-INT', 'INTERNAMENTO'), (2001, 1, 'APENDICECTOMIA', 'CIRURGIA');
INSERT INTO pservico (id, parceiro, servico, medico, valor, comissao, status) VALUES
  (1, 71, 1154, 0, 404.00, 137.00, 1), (2, 71, 2001, 0, 1500.00, 300.00, 1), (3, 71, 2002, 0, 10, 1, 0);
)";

// A case of the company in its list's row set, being inserted, with items
// (type, amount) in its cache: as the record window leaves them before Salvar.
struct Aberto {
    // Both sets are created local, so nothing reaches the database until Grava. caso is left in
    // insert state, and itens holds one posted row per pair, in the given order.
    db::RowSet caso, itens;
    // cliente defaults to 1, the fixture's company-1 client, whose card is the one set below. Only
    // the client can be changed by the caller.
    Aberto(db::Connection& c, const Tipo& t, const QList<std::pair<int, qint64>>& linhas, int cliente = 1)
        : caso(&c), itens(&c)
    {
        // The case and item columns are declared on both sets before createLocal builds them in
        // memory.
        DeclaraCampos(t, caso);
        DeclaraCamposItem(t, itens);
        caso.createLocal();
        itens.createLocal();
        caso.insert();
        // PreencheNovoCaso supplies the new case's defaults. The client, company, card and
        // admission date set below replace what they need to.
        PreencheNovoCaso(caso, 1);
        caso.setValue("cliente", cliente);
        caso.setValue("empcliente", 1);
        caso.setValue("carteira", "100000001001");
        caso.setValue("dtint", QDate(2026, 12, 1));
        // Each pair becomes one item. PreencheNovoItem fills it from the case first, and then the
        // type and the amount in cents are written over it. A failed post is recorded as a test
        // failure.
        for (const auto& [tipo, centavos] : linhas) {
            itens.append();
            PreencheNovoItem(t, itens, caso);
            itens.setValue("tipo", tipo);
            itens.setValue("valor", Currency::fromCents(centavos));
            QVERIFY(itens.post());
        }
    }
};

// Converts (type, cents) pairs into voucher shares in the same order, for VoucherCaso::Divide.
QList<VoucherCaso::Parcela> parcelas(const QList<std::pair<int, qint64>>& l)
{
    QList<VoucherCaso::Parcela> r;
    for (const auto& [tipo, centavos] : l) r << VoucherCaso::Parcela{tipo, Currency::fromCents(centavos)};
    return r;
}

} // namespace

// Owns the test database and one connection for the whole run. Because init empties the case
// tables, the numbering tests can count on their own rows alone, e.g. voucherEmitidoNoMeioTempo's
// first case gets id 1.
class TestCasos : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    // Used for the assertions and for most saves. Other stations open their own connections
    // through tdb->connect().
    std::unique_ptr<db::Connection> conn;

    // Gives the first value of a one-row query as text. A NULL, such as group_concat over no rows,
    // comes back as an empty string.
    QString um(const QString& sql) { return conn->scalar(sql).toString(); }
    // "id:owner:tipo:valor" of the items of a case, in id order.
    QString itensDe(const Tipo& t, int caso, int empresa = 1)
    {
        // Both the item table and its foreign key come from the Tipo: tabelaItens names the table
        // and tabela names the column that points at the case. format(valor, 2) prints two
        // decimals with a dot, so an item of 50000 cents reads 500.00.
        return um(QStringLiteral("select group_concat(concat_ws(':', id, tipo, format(valor, 2)) order by id separator ' ')"
                                 " from %1 where %2 = %3 and empresa = %4")
                      .arg(t.tabelaItens, t.tabela).arg(caso).arg(empresa));
    }
    // Clears both kinds' cases and items and logsync, leaving the fixture tables untouched.
    void limpa()
    {
        for (const char* t : {"climed", "iclimed", "clicir", "iclicir", "logsync"})
            conn->exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
    }

private slots:
    // The fixture runs once, before the shared connection opens, and no test deletes the fixture's
    // rows.
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>(QStringLiteral("clinic_casos"));
        tdb->runSql(QString::fromUtf8(kFixture));
        conn = tdb->connect();
    }
    // The connection is dropped before the database object it came from.
    void cleanupTestCase()
    {
        conn.reset();
        tdb.reset();
    }
    void init() { limpa(); }

    // ---------------------------------------------------------------- the rules

    void item_data()
    {
        // Row order shows precedence. A blank description is reported before the missing physician
        // and service. Zero is accepted as an amount, but a negative amount is reported as
        // missing. Physician and service are required only for item type 0 of the medical kind.
        QTest::addColumn<const Tipo*>("tipo");
        QTest::addColumn<int>("tipoItem");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<int>("medico");
        QTest::addColumn<int>("servico");
        QTest::addColumn<qint64>("centavos");   // -1: no amount
        QTest::addColumn<QString>("mensagem");
        const Tipo* m = &Medica();
        const Tipo* c = &Cirurgica();
        QTest::newRow("fees complete") << m << 0 << "HONORÁRIOS MÉDICOS" << 8 << 1154 << 50000LL << "";
        QTest::newRow("fees without physician") << m << 0 << "HONORÁRIOS MÉDICOS" << 0 << 1154 << 50000LL << "Informe o Médico!";
        QTest::newRow("fees without service") << m << 0 << "HONORÁRIOS MÉDICOS" << 8 << 0 << 50000LL << "Informe o Serviço!";
        QTest::newRow("medicine needs neither") << m << 1 << "MEDICAMENTO" << 0 << 0 << 100LL << "";
        QTest::newRow("partner's others need neither") << m << 4 << "OUTROS" << 0 << 0 << 100LL << "";
        // A description of only a space counts as missing.
        QTest::newRow("description first") << m << 0 << " " << 0 << 0 << -1LL << "Informe a Descrição!";
        QTest::newRow("amount zero accepted") << m << 2 << "DESPESAS" << 0 << 0 << 0LL << "";
        QTest::newRow("no amount") << m << 2 << "DESPESAS" << 0 << 0 << -1LL << "Informe o Valor!";
        QTest::newRow("negative amount") << c << 0 << "CLÍNICA" << 0 << 0 << -1000LL << "Informe o Valor!";
        // Only surgical type 3 requires a responsible person. Surgical types 0 and 5 pass without
        // one.
        QTest::newRow("surgeon without responsible") << c << 3 << "CIRURGIÃO" << 0 << 0 << 100LL << "Informe o Responsável!";
        QTest::newRow("surgical others without one") << c << 5 << "OUTROS" << 0 << 0 << 100LL << "";
        QTest::newRow("surgical clinic without one") << c << 0 << "CLÍNICA" << 0 << 0 << 100LL << "";
    }
    void item()
    {
        QFETCH(const Tipo*, tipo);
        QFETCH(int, tipoItem);
        QFETCH(QString, descricao);
        QFETCH(int, medico);
        QFETCH(int, servico);
        QFETCH(qint64, centavos);
        QFETCH(QString, mensagem);
        // Physician, service and amount stay unset unless the row gives a nonzero value, or
        // anything but -1 for the amount. So 0 stands for "not informed".
        Item i;
        i.tipo = tipoItem;
        i.descricao = descricao;
        if (medico) i.medico = medico;
        if (servico) i.servico = servico;
        if (centavos != -1) i.valor = Currency::fromCents(centavos);
        // An empty result means the item passed, and it is compared as an empty message.
        const auto r = VerificaItem(*tipo, i);
        QCOMPARE(r ? r->mensagem : QString(), mensagem);
    }

    // Which fields each type shows, left to right, and the person captions.
    void editor_data()
    {
        // campos spells the shown fields as D, M, M2, S and V in this fixed order, matching how
        // editor() builds the string.
        QTest::addColumn<const Tipo*>("tipo");
        QTest::addColumn<int>("tipoItem");
        QTest::addColumn<QString>("campos");
        QTest::addColumn<QString>("rotulos");
        const Tipo* m = &Medica();
        const Tipo* c = &Cirurgica();
        // With -1, no type chosen yet, the medical kind shows no field while the surgical kind
        // already shows both persons and the amount.
        QTest::newRow("medical, none") << m << -1 << "" << "Médico|Médico 2";
        QTest::newRow("medical fees") << m << 0 << "MM2SV" << "Médico|Médico 2";
        QTest::newRow("medicine") << m << 1 << "V" << "Médico|Médico 2";
        QTest::newRow("expenses") << m << 2 << "V" << "Médico|Médico 2";
        QTest::newRow("clinic's others") << m << 3 << "DV" << "Médico|Médico 2";
        QTest::newRow("partner's others") << m << 4 << "DV" << "Médico|Médico 2";
        QTest::newRow("surgical, none") << c << -1 << "MM2V" << "Responsável (Opcional)|Responsável (Opcional)";
        QTest::newRow("surgical clinic") << c << 0 << "MM2V" << "Responsável (Opcional)|Responsável (Opcional)";
        // Only the surgeon type drops "(Opcional)" from both person captions, matching
        // VerificaItem requiring a responsible person for type 3.
        QTest::newRow("surgeon") << c << 3 << "MM2V" << "Responsável|Responsável";
        QTest::newRow("surgical others") << c << 5 << "DMM2V" << "Responsável (Opcional)|Responsável (Opcional)";
    }
    void editor()
    {
        QFETCH(const Tipo*, tipo);
        QFETCH(int, tipoItem);
        QFETCH(QString, campos);
        QFETCH(QString, rotulos);
        // The captions are compared joined by "|", e.g. "Médico|Médico 2".
        const Editor e = EditorDoTipo(*tipo, tipoItem);
        QString visto;
        if (e.descricao) visto += "D";
        if (e.medico) visto += "M";
        if (e.medico2) visto += "M2";
        if (e.servico) visto += "S";
        if (e.valor) visto += "V";
        QCOMPARE(visto, campos);
        QCOMPARE(e.rotuloMedico + "|" + e.rotuloMedico2, rotulos);
    }

    // The checks of Save in their order: each row breaks one more thing.
    void verificaCaso()
    {
        // The case starts valid. Each row adds one fault and undoes none, yet each expects its own
        // message, so every new fault is checked before all the earlier ones. The full check order
        // is blank card, unknown client, partner, admission date, negative total, issued voucher.
        // foco is the field that the refusal points at.
        Caso c;
        c.carteira = "100000001001";
        c.cliente = 1;
        c.parceiro = 71;
        c.dtint = QDate(2026, 12, 1);
        // An empty result means the case is accepted.
        QVERIFY(!Verifica(c));
        const struct {
            std::function<void(Caso&)> quebra;
            const char* mensagem;
            Campo foco;
        } casos[] = {
            {[](Caso& x) { x.codbarras = "7000001"; }, "Não é possível realizar alterações após a emissão do Voucher!",
             Campo::Cancelar},
            {[](Caso& x) { x.total = Currency::fromCents(-1); }, "Valor total não pode ser menor que zero!",
             Campo::DataInternamento},
            {[](Caso& x) { x.dtint = {}; }, "Informe a Data de Internamento!", Campo::DataInternamento},
            {[](Caso& x) { x.parceiro = {}; }, "Informe o Parceiro!", Campo::Carteira},
            {[](Caso& x) { x.cliente = 0; }, "Cliente não localizado!", Campo::Carteira},
            {[](Caso& x) { x.carteira = "  "; }, "Informe o Cliente!", Campo::Carteira},
        };
        // The rows must run in order, because each row builds on the faults left by the rows
        // before it.
        for (const auto& k : casos) {
            k.quebra(c);
            const auto r = Verifica(c);
            QVERIFY(r);
            QCOMPARE(r->mensagem, QString::fromUtf8(k.mensagem));
            QCOMPARE(r->foco, k.foco);
        }
    }

    // The checks before a slot is chosen, in their order.
    void verificaGeracao()
    {
        // The rows accumulate here too, with later faults checked earlier. So the order of checks
        // is: zero total, issued voucher, discharge date, physician, procedure.
        Caso c;
        c.id = 4;
        c.total = Currency::fromCents(100);
        c.dtalta = QDate(2026, 12, 3);
        c.medico = 8;
        c.servico = 2001;
        // The third argument is 1 in every row, and only the final check passes 0.
        QVERIFY(!VoucherCaso::Verifica(Cirurgica(), c, 1));
        const struct {
            std::function<void(Caso&)> quebra;
            const char* mensagem;
        } casos[] = {
            {[](Caso& x) { x.servico = 0; }, "Informe o Procedimento!"},
            {[](Caso& x) { x.medico = 0; }, "Informe o médico responsável."},
            {[](Caso& x) { x.dtalta = {}; }, "Informe a Data da Alta!"},
            {[](Caso& x) { x.codbarras = "7000001"; }, "Não é possível gerar o Voucher."},
            {[](Caso& x) { x.total = Currency(); }, "Não há Valores para gerar o Voucher."},
        };
        for (const auto& k : casos) {
            k.quebra(c);
            const auto r = VoucherCaso::Verifica(Cirurgica(), c, 1);
            QVERIFY(r);
            QCOMPARE(r->mensagem, QString::fromUtf8(k.mensagem));
        }
        // With 0 as the third argument, this message wins even with every other fault present, so
        // it is checked before all of them.
        QCOMPARE(VoucherCaso::Verifica(Cirurgica(), c, 0)->mensagem, QStringLiteral("Não há Procedimentos para gerar o Voucher."));
        // The medical case names no procedure.
        Caso m;
        m.id = 1;
        m.total = Currency::fromCents(100);
        m.dtalta = QDate(2026, 12, 3);
        m.medico = 8;
        QVERIFY(!VoucherCaso::Verifica(Medica(), m, 1));
        // A case with no id yet gets the same message as one whose voucher is already issued.
        m.id = QVariant();
        QCOMPARE(VoucherCaso::Verifica(Medica(), m, 1)->mensagem, QStringLiteral("Não é possível gerar o Voucher."));
    }

    void divisao_data()
    {
        // esperado uses Currency::format, with dots for thousands and a comma for decimals.
        QTest::addColumn<const Tipo*>("tipo");
        QTest::addColumn<Linhas>("itens");
        QTest::addColumn<QString>("esperado");   // valor|comissao|total
        using L = QList<std::pair<int, qint64>>;
        // Medical types 0 and 4 go to valor (500.00 + 30.00 = 530.00), and types 1 and 2 go to
        // comissao (120.50 + 80.00 = 200.50). The total is 730.50.
        QTest::newRow("medical") << &Medica() << L{{0, 50000}, {1, 12050}, {2, 8000}, {4, 3000}} << "530,00|200,50|730,50";
        // For the surgical kind the sides swap. Types 3 and 2 go to valor (2500.00 + 700.00 =
        // 3200.00), and type 0 goes to comissao (1000.00).
        QTest::newRow("surgical") << &Cirurgica() << L{{0, 100000}, {3, 250000}, {2, 70000}} << "3.200,00|1.000,00|4.200,00";
        // Medical types 1 and 3 both fall on comissao: 10.00 + 25.50 = 35.50, leaving valor at
        // 0,00.
        QTest::newRow("clinic's types only") << &Medica() << L{{1, 1000}, {3, 2550}} << "0,00|35,50|35,50";
        // Surgical types 5 and 4 both fall on valor: 9.90 + 0.10 = 10.00.
        QTest::newRow("surgical others") << &Cirurgica() << L{{5, 990}, {4, 10}} << "10,00|0,00|10,00";
    }
    void divisao()
    {
        QFETCH(const Tipo*, tipo);
        QFETCH(Linhas, itens);
        QFETCH(QString, esperado);
        Currency total;
        for (const auto& p : itens) total += Currency::fromCents(p.second);
        const VoucherCaso::Divisao d = VoucherCaso::Divide(*tipo, parcelas(itens), total);
        QCOMPARE(d.valor.format() + "|" + d.comissao.format() + "|" + d.total.format(), esperado);
    }

    // Amounts with four decimals are brought to cents share by share.
    void divisaoArredonda()
    {
        // With four decimals, raw 100050 is 10.0050 and raw 49 is 0.0049. The type-0 share rounds
        // up to 10.01 in valor, the type-1 share rounds to 0.00 in comissao, and the total 10.0099
        // becomes 10.01.
        const QList<VoucherCaso::Parcela> p{{0, Currency::fromRaw(100050)}, {1, Currency::fromRaw(49)}};
        const auto d = VoucherCaso::Divide(Medica(), p, Currency::fromRaw(100099));
        QCOMPARE(d.valor, Currency::fromCents(1001));
        QCOMPARE(d.comissao, Currency());
        QCOMPARE(d.total, Currency::fromCents(1001));
    }

    void observacao()
    {
        // Dates at midnight print without a time. Only the surgical kind words the discharge as
        // expected ("prevista").
        const QDateTime dia1 = QDate(2026, 12, 1).startOfDay(), dia5 = QDate(2026, 12, 5).startOfDay();
        QCOMPARE(VoucherCaso::Observacao(Medica(), dia1, dia5),
                 QStringLiteral("Data do Internamento: 01/12/2026 - Data da Alta: 05/12/2026"));
        QCOMPARE(VoucherCaso::Observacao(Cirurgica(), dia1, dia5),
                 QStringLiteral("Data do Internamento: 01/12/2026 - Data prevista da Alta: 05/12/2026"));
        // A time that is not midnight follows its date, to the second.
        QCOMPARE(VoucherCaso::Observacao(Medica(), dia1.addSecs(10 * 3600), dia5.addSecs(14 * 3600 + 30 * 60 + 1)),
                 QStringLiteral("Data do Internamento: 01/12/2026 10:00:00 - Data da Alta: 05/12/2026 14:30:01"));
    }

    // The partner check: the clinic sells the service at the company's address.
    void parceiroVendeServico()
    {
        // Counts the rows that the partner-service statement returns for ParceiroClinica. One row
        // means the clinic sells the service at that company.
        auto linhas = [&](const Tipo& t, int empresa, int servico) {
            auto rs = conn->select(VoucherCaso::SqlParceiroServico(t, empresa, ParceiroClinica, servico));
            int n = 0;
            while (rs->next()) ++n;
            return n;
        };
        QCOMPARE(linhas(Medica(), 1, 1154), 1);
        QCOMPARE(linhas(Medica(), 2, 1154), 0);      // no address at company 2
        QCOMPARE(linhas(Cirurgica(), 1, 2001), 1);
        QCOMPARE(linhas(Cirurgica(), 1, 2002), 0);   // price row inactive
    }

    // ---------------------------------------------------------------- the list search

    void pesquisa_data()
    {
        QTest::addColumn<Criterios>("criterios");
        QTest::addColumn<QString>("ids");
        Criterios todos;
        // Case 7 belongs to company 2, so it never appears for company 1. Ids come newest first.
        QTest::newRow("TODOS: every case of the company, newest first") << todos << "6,5,4,3,2,1";
        Criterios nome;
        nome.nome = "MARIA JOSE";
        // MARIA JOSE DA SILVA and MARIA JOSEFA LIMA (a client of another
        // company in a case of this one), not JOSE MARIA SANTOS.
        QTest::newRow("two words") << nome << "6,3,1";
        Criterios minusculas;
        minusculas.nome = "maria josé";
        // Lower case and an accent find the same cases as the upper-case, unaccented text.
        QTest::newRow("lower case and accents") << minusculas << "6,3,1";
        Criterios curinga;
        curinga.nome = "MARIA%SILVA";
        // A typed % passes through as a wildcard, so only client 1's cases, 3 and 1, match.
        QTest::newRow("a typed wildcard") << curinga << "3,1";
        Criterios cpf;
        cpf.nome = "987";
        // The text also matches as the start of the CPF, which finds client 2's cases.
        QTest::newRow("CPF start") << cpf << "4,2";
        Criterios cartao;
        cartao.nome = "1000 0000 1001";
        // With its spaces removed, the text equals client 1's card.
        QTest::newRow("card written together") << cartao << "3,1";
        Criterios nomeTipo = nome;
        nomeTipo.tipo = 1;
        // tipo 1 keeps only case 3 among the name matches 6, 3 and 1.
        QTest::newRow("name and ward") << nomeTipo << "3";
        Criterios data;
        data.dtint = QDate(2026, 12, 1);
        // Case 2 is admitted the same day but at 10:30, so it does not match a date given without
        // a time.
        QTest::newRow("date without time only") << data << "1";
        Criterios alta;
        alta.dtalta = QDate(2026, 12, 9);
        QTest::newRow("discharge") << alta << "2";
        Criterios voucher;
        voucher.voucher = 7000001;
        // Case 7 carries the same voucher number but belongs to company 2.
        QTest::newRow("voucher") << voucher << "4";
        Criterios id;
        id.id = 5;
        QTest::newRow("id") << id << "5";
    }
    void pesquisa()
    {
        QFETCH(Criterios, criterios);
        QFETCH(QString, ids);
        // Case 5 has client 0, which has no client row. Case 6 reaches the company-2 client
        // through empcliente 2.
        conn->exec("insert into climed (id, empresa, cliente, empcliente, tipo, dtint, dtalta, codbarras) values"
                   " (1, 1, 1, 1, 0, '2026-12-01', null, null),"
                   " (2, 1, 2, 1, 0, '2026-12-01 10:30:00', '2026-12-09', null),"
                   " (3, 1, 1, 1, 1, null, null, null),"
                   " (4, 1, 2, 1, 0, null, null, '7000001'),"
                   " (5, 1, 0, 0, 1, null, null, null),"
                   " (6, 1, 3, 2, 0, null, null, null),"
                   " (7, 2, 1, 1, 0, '2026-12-01', null, '7000001')");
        // The trailing space keeps the list statement apart from the condition that is appended to
        // it, as the double space before "where" in textos shows.
        const QString vSql = SqlLista(Medica()) + " ";
        db::RowSet rs(conn.get());
        DeclaraCampos(Medica(), rs);
        const QString vWhe = CondicaoPesquisa(Medica(), 1, criterios);
        // The plain statement, then the one that finds the clients first by
        // the name index: the same cases in the same order.
        for (const QString& sql : {SqlPesquisa(Medica(), vSql, vWhe), SqlPesquisa(Medica(), vSql, vWhe, criterios.nome)}) {
            // The same row set is reused for both statements, so it is closed before each open.
            rs.close();
            rs.open(sql);
            QStringList vistos;
            for (int r = 0; r < rs.rowCount(); ++r) vistos << rs.value(r, "id").toString();
            QCOMPARE(vistos.join(','), ids);
        }
    }

    // The statements as the twins write them.
    void textos()
    {
        // The quote in the name is doubled. The name is searched with its words joined by %, the
        // CPF with the whole text as a prefix, and the card with the spaces removed. Company and
        // type are quoted as strings.
        Criterios c;
        c.nome = "ANA O'HARA";
        c.tipo = 0;
        QCOMPARE(CondicaoPesquisa(Cirurgica(), 3, c),
                 QStringLiteral(" where c.empresa = '3' and ( cl.nome LIKE '%ANA%O''HARA%' or cl.cpf LIKE 'ANA O''HARA%'"
                                " or cl.carteira = 'ANAO''HARA') and c.tipo = '0'"));
        // SqlAbertura opens the company's 20 newest cases, each with its ward name and client
        // columns.
        QCOMPARE(SqlAbertura(Cirurgica(), SqlLista(Cirurgica()) + " ", 3),
                 QStringLiteral("select c.*, case c.tipo when 0 then 'APARTAMENTO' when 1 then 'ENFERMARIA' end as ntipo,"
                                " cl.nome, cl.carteira, cl.cpf from clicir c left join cliente cl on cl.id = c.cliente"
                                " and cl.empresa = c.empcliente  where c.empresa = '3' order by c.id desc limit 20"));
    }

    // ---------------------------------------------------------------- saving

    // A new case takes the company's next number (other companies' numbers
    // do not count) and its items 1, 2, 3 in cache order, whatever numbers
    // they had; the case's total is the sum of its items.
    void novoCaso()
    {
        // Company 1 already has id 4 and company 2 has id 9. The new case must take 5, not 10.
        conn->exec("insert into climed (id, empresa) values (4, 1), (9, 2)");
        Aberto a(*conn, Medica(), {{0, 50000}, {1, 12050}, {4, 3000}, {2, 100}});
        // The second item was removed before saving: the numbers close up.
        a.itens.setCurrent(1);
        a.itens.remove();
        // Grava returns either the case id as an int or a Recusa.
        const auto r = Grava(*conn, Medica(), a.caso, a.itens, 1);
        QCOMPARE(std::get<int>(r), 5);
        QCOMPARE(itensDe(Medica(), 5), QStringLiteral("1:0:500.00 2:4:30.00 3:2:1.00"));
        QCOMPARE(um("select concat_ws('|', parceiro, cliente, tipo, format(total, 2), dtint) from climed where id = 5 and empresa = 1"),
                 QStringLiteral("71|1|0|531.00|2026-12-01 00:00:00"));
        // After a successful save, neither set has pending changes, and ntipo is filled:
        // APARTAMENTO for ward type 0.
        QVERIFY(!a.caso.hasChanges());
        QVERIFY(!a.itens.hasChanges());
        QCOMPARE(a.caso.asString("ntipo"), QStringLiteral("APARTAMENTO"));

        // Editing it: a new item follows the highest number, even after the
        // lower ones went; deleting the last items leaves total 0.
        db::RowSet itens(conn.get());
        DeclaraCamposItem(Medica(), itens);
        // Items 1 to 3 are reopened from the database. The next lines remove items 1 and 2, so the
        // highest remaining id is 3 and the new item takes 4.
        itens.open(SqlItens(Medica(), 5, 1));
        a.caso.edit();
        itens.setCurrent(0);
        itens.remove();
        itens.setCurrent(0);
        itens.remove();
        itens.append();
        PreencheNovoItem(Medica(), itens, a.caso);
        QCOMPARE(itens.asInt("id"), 4);
        QCOMPARE(itens.asInt("climed"), 5);
        itens.setValue("tipo", 3);
        itens.setValue("valor", Currency::fromCents(700));
        QVERIFY(itens.post());
        // The remaining items are 1.00 and 7.00, so the stored total is 8.00.
        QCOMPARE(std::get<int>(Grava(*conn, Medica(), a.caso, itens, 1)), 5);
        QCOMPARE(itensDe(Medica(), 5), QStringLiteral("3:2:1.00 4:3:7.00"));
        QCOMPARE(um("select format(total, 2) from climed where id = 5 and empresa = 1"), QStringLiteral("8.00"));
        // With every item removed, the total is stored as 0.00 and the item query yields no rows.
        a.caso.edit();
        while (!itens.isEmpty()) itens.remove();
        Grava(*conn, Medica(), a.caso, itens, 1);
        QCOMPARE(um("select format(total, 2) from climed where id = 5 and empresa = 1"), QStringLiteral("0.00"));
        QCOMPARE(itensDe(Medica(), 5), QString());
    }

    // A voucher was completed for the case on another station while it was
    // being edited here: nothing is written, the edit is kept.
    void voucherEmitidoNoMeioTempo()
    {
        Aberto a(*conn, Cirurgica(), {{3, 1000}});
        // The first save stores surgical case 1 with its single 10.00 item.
        QCOMPARE(std::get<int>(Grava(*conn, Cirurgica(), a.caso, a.itens, 1)), 1);
        a.caso.edit();
        a.caso.setValue("observacao", "ALTERADO");
        a.itens.append();
        PreencheNovoItem(Cirurgica(), a.itens, a.caso);
        a.itens.setValue("valor", Currency::fromCents(500));
        QVERIFY(a.itens.post());
        // Stands for another station issuing the voucher, written straight to the database behind
        // the open edit.
        conn->exec("update clicir set codbarras = '7000009' where id = 1 and empresa = 1");
        const auto r = Grava(*conn, Cirurgica(), a.caso, a.itens, 1);
        // The save is refused with MsgBloqueado. The stored item and the blank observation stay as
        // they were, while the case stays in Edit and the items keep their changes, so the user's
        // work is not lost.
        QVERIFY(std::holds_alternative<Recusa>(r));
        QCOMPARE(std::get<Recusa>(r).mensagem, MsgBloqueado);
        QCOMPARE(itensDe(Cirurgica(), 1), QStringLiteral("1:3:10.00"));
        QVERIFY(um("select observacao from clicir").isEmpty());
        QCOMPARE(a.caso.state(), db::RowState::Edit);
        QCOMPARE(a.caso.asString("observacao"), QStringLiteral("ALTERADO"));
        QVERIFY(a.itens.hasChanges());
    }

    // Another station stores the number about to be used: the whole save
    // runs again with the next one, and the items follow their case.
    void numeroTomado()
    {
        // A second connection, standing for the other station.
        auto outra = tdb->connect();
        Aberto a(*conn, Medica(), {{0, 100}, {1, 200}});
        // OtherWorkstation gets the statement text INSERT INTO iclimed and a closure that stores
        // case 1 with a 9.00 item on the other connection. writes() counts how many times that
        // closure ran.
        OtherWorkstation other(*conn, *outra, QStringLiteral("INSERT INTO iclimed"), [](db::Connection& c) {
            c.exec("insert into climed (id, empresa) values (1, 1)");
            c.exec("insert into iclimed (id, climed, empresa, valor) values (1, 1, 1, 9)");
        });
        const auto r = Grava(*conn, Medica(), a.caso, a.itens, 1);
        QCOMPARE(other.writes(), 1);
        // After the collision, the case is saved as 2 with its own two items, and case 1 keeps
        // only the other station's item.
        QCOMPARE(std::get<int>(r), 2);
        QCOMPARE(itensDe(Medica(), 1), QStringLiteral("1:0:9.00"));
        QCOMPARE(itensDe(Medica(), 2), QStringLiteral("1:0:1.00 2:1:2.00"));
    }

    // The save cut before and after each of its commands: the case with all
    // its items and their journal rows, or none of it; the outcome reported
    // truthfully; a retry goes through.
    void novoCaso_corteEmCadaComando()
    {
        // cutAtEveryCommand receives a name, the tables to compare, the save action and no setup.
        // Throwing on a Recusa makes a refusal count as a failed run.
        FaultProxy proxy(*tdb);
        const FaultReport r = cutAtEveryCommand(*tdb, proxy, {
            QStringLiteral("new case with items"), {QStringLiteral("climed"), QStringLiteral("iclimed")},
            [](db::Connection& c) {
                Aberto a(c, Medica(), {{0, 50000}, {1, 12050}, {2, 8000}});
                if (!std::holds_alternative<int>(Grava(c, Medica(), a.caso, a.itens, 1)))
                    throw std::runtime_error("refused");
            },
            {}});
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.ok(), qPrintable(r.summary()));
        // Both outcomes must occur: some cuts leave the save stored and some leave nothing.
        QVERIFY(r.landed > 0);
        QVERIFY(r.notLanded > 0);
    }

    void edicao_corteEmCadaComando()
    {
        FaultProxy proxy(*tdb);
        // The setup closure restores case 1 with item 1 (type 0, 10.00) and item 2 (type 3,
        // 20.00), total 30.00, before every run.
        const FaultReport r = cutAtEveryCommand(*tdb, proxy, {
            QStringLiteral("case edit"), {QStringLiteral("clicir"), QStringLiteral("iclicir")},
            [](db::Connection& c) {
                db::RowSet caso(&c), itens(&c);
                DeclaraCampos(Cirurgica(), caso);
                DeclaraCamposItem(Cirurgica(), itens);
                caso.open(SqlAbertura(Cirurgica(), SqlLista(Cirurgica()) + " ", 1));
                itens.open(SqlItens(Cirurgica(), 1, 1));
                caso.edit();
                caso.setValue("dtalta", QDate(2026, 12, 20));
                itens.setCurrent(0);
                // After removing item 1, the current row is item 2, which the following edit sets
                // to 40.00.
                itens.remove();
                itens.edit();
                itens.setValue("valor", Currency::fromCents(4000));
                QVERIFY(itens.post());
                itens.append();
                // The new item takes id 3 and is left at type 0, as the final check expects.
                PreencheNovoItem(Cirurgica(), itens, caso);
                itens.setValue("valor", Currency::fromCents(100));
                QVERIFY(itens.post());
                if (!std::holds_alternative<int>(Grava(c, Cirurgica(), caso, itens, 1)))
                    throw std::runtime_error("refused");
            },
            [](db::Connection& d) {
                d.exec("delete from clicir");
                d.exec("delete from iclicir");
                d.exec("insert into clicir (id, empresa, cliente, empcliente, dtint, total) values (1, 1, 1, 1, '2026-12-01', 30)");
                d.exec("insert into iclicir (id, clicir, empresa, tipo, valor) values (1, 1, 1, 0, 10), (2, 1, 1, 3, 20)");
            }});
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.ok(), qPrintable(r.summary()));
        QVERIFY(r.landed > 0);
        // The last run stores 40.00 + 1.00, and the total follows at 41.00.
        QCOMPARE(itensDe(Cirurgica(), 1), QStringLiteral("2:3:40.00 3:0:1.00"));
        QCOMPARE(um("select format(total, 2) from clicir"), QStringLiteral("41.00"));
    }

    // Stations saving new cases of one company at once: every case stored
    // once under its own number with its own items; the journal has no gap.
    void estacoesCriandoCasos()
    {
        // Six stations save six cases each. Each first item is 10000 + s*100 + i cents, which
        // differs for every station and iteration.
        const int estacoes = 6, cada = 6;
        const RaceReport r = race(*tdb, estacoes, cada, [](db::Connection& c, int s, int i) {
            Aberto a(c, Medica(), {{0, 10000 + s * 100 + i}, {1, 100}});
            if (!std::holds_alternative<int>(Grava(c, Medica(), a.caso, a.itens, 1)))
                throw db::DbError(0, QStringLiteral("refused"));
        });
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.refused == 0, qPrintable(r.summary()));
        const int n = estacoes * cada;
        // A count equal to the highest id means ids 1 to 36 were each taken exactly once.
        QCOMPARE(um("select concat(count(*), '|', max(id)) from climed where empresa = 1"), QStringLiteral("%1|%1").arg(n));
        QCOMPARE(um("select count(*) from iclimed where empresa = 1"), QString::number(2 * n));
        // Each case's total is its own items' sum: no item went to another case.
        QCOMPARE(um("select count(*) from climed c where total <> (select sum(valor) from iclimed i"
                    " where i.climed = c.id and i.empresa = c.empresa)"),
                 QStringLiteral("0"));
        // An empty result from journalGap means the journal has no gap.
        QCOMPARE(journalGap(*conn), QString());
    }
};

// No window is needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestCasos)
#include "tst_casos.moc"
