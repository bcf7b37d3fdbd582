// The database definition and the demo data: every table and column the
// application relies on, with its declared size; the demo's users, clients and
// schedule are usable as they stand.
#include "db/Connection.h"
#include "db/Query.h"
#include "support/TestDb.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSet>
#include <QtTest>

namespace {

// Pairs a table name with its column names in one blank-separated string. everyColumnExists splits
// the string, and the number of entries in kTables is the table count that both everyColumnExists
// and schemaReloads expect.
struct ColumnSpec {
    const char* table;
    const char* columns;   // blank-separated
};

// Every table the application reads or writes, with every column it uses.
const ColumnSpec kTables[] = {
    {"cliente", "id empresa nome cpf dtnasc sexo email senha telefone carteira tipo razao fantasia ie cnpj "
                "dthcadastro excluido empusuexc usuexc dthexcluido cartaosus filiacaomaterna"},
    {"cendereco", "id empresa cliente tipo cep logradouro numero complemento bairro cidade uf destinatario"},
    {"parceiro", "id nome telefone fatendimento especialidade"},
    {"pmedico", "id parceiro nome especialidade"},
    {"pendereco", "id parceiro empresa logradouro numero bairro cidade uf cep complemento"},
    {"pservico", "id parceiro servico medico valor comissao status"},
    {"servico", "id empresa procedimento descricao especialidade exame"},
    {"especialidade", "id empresa nome descricao termos"},
    {"exame", "id empresa nome termos"},
    {"agenda", "id parceiro medico medico2 dthinicial endereco status"},
    {"atendimento", "id empresa empatendimento cliente empcliente agenda parceiro servico valor comissao total "
                    "observacao status codbarras dthcadastro usucad"},
    {"iatendimento", "id atendimento empresa empatendimento agenda parceiro medico medico2 servico valor comissao total"},
    {"pedido", "id empresa emppedido cliente empcliente agenda parceiro servico endereco dthinicial observacao "
               "dthcadastro status token payerid idtransacao totalpago codbarras"},
    {"planopag", "id empresa nome acrescimop acrescimov"},
    {"pplanopag", "id plano empresa intervalo"},
    {"receber", "id empresa lancamento cliente empcliente tipo plano parcela dtlanc dtvenc valor recebido historico"},
    {"caixas", "id empresa usuario dthabertura dthfechamento status observacao"},
    {"fluxocaixa", "id empresa tpcaixa caixa dthlanc lancamento historico tipo valor tiplanc"},
    {"empresa", "id nome"},
    {"login", "id empresa nome login email senha"},
    {"orcamento", "id empresa carteira observacao usuario dthcad"},
    {"iorcamento", "id empresa orcamento servico"},
    {"climed", "id empresa parceiro cliente empcliente tipo dtint dtalta total codbarras observacao medico medico2"},
    {"clicir", "id empresa parceiro cliente empcliente tipo dtint dtalta total codbarras observacao medico medico2 "
               "servico"},
    {"iclimed", "id climed empresa tipo descricao medico medico2 servico valor"},
    {"iclicir", "id clicir empresa tipo descricao medico medico2 valor"},
    {"finternamento", "id empresa nome categoria dtnasc rgcpf profissao prontuario telefone sexo estcivil endereco "
                      "bairro cidade cep nomeresp enderecoresp telefoneresp dthadmissao dthalta medicoadmissao "
                      "medicoalta diagprovisorio diagdefinitivo histclinica empcad usucad dthcad empalt usualt "
                      "dthalt cartaosus"},
    {"pmedica", "id empresa nome categoria prontuario leito dthadmissao empcad usucad dthcad empalt usualt dthalt"},
    {"itpmedica", "id empresa pmedica dthmedicacao prescricao empcad usucad dthcad empalt usualt dthalt"},
    {"medicamento", "id empresa nome unmed lote validade custo valor estoque"},
    {"smedicamento", "id empresa cliente empcliente medicamento quantidade empusu usuario dthsaida lote validade "
                     "custo valor"},
    {"atualiza", "empresa versao arquivo link novidades"},
    {"logsync", "id origem sql dth"},
    {"caixacontagem", "empresa caixa plano esperado contado diferenca usucad dthcad"},
    {"schema_upgrade", "step name applied"},
    // The name search index and the views that say what it holds.
    {"cliente_palavra", "palavra id empresa"},
    {"palavra_trigrama", "trigrama palavra"},
    {"cliente_palavras", "palavra id empresa"},
    {"palavra_trigramas", "trigrama palavra id empresa"},
    {"logsync_turno", "id"},
};

// Returns the upper-case hex form of an MD5 digest, which is always 32 characters. toHex yields
// lower-case letters, so the upper-casing is what lets the result compare equal to the stored
// login passwords in demoUsersDigest.
QString md5Upper(const QByteArray& text)
{
    // The hex digest is plain ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper());
}

// Accepts only eleven bare digits that are not all the same and whose last two digits match the
// mod-11 check digits. For example, 11144477735 passes: the first nine digits weighted 10 down to
// 2 sum to 162, 162 % 11 = 8 and 11 − 8 = 3; the first ten weighted 11 down to 2 sum to 204, 204 %
// 11 = 6 and 11 − 6 = 5.
bool validCpf(const QString& cpf)
{
    // A formatted value such as "111.444.777-35" has 14 characters and fails here, so the demo
    // data must store CPFs as digits only.
    if (cpf.size() != 11) return false;
    int d[11];
    for (int i = 0; i < 11; ++i) {
        if (!cpf[i].isDigit()) return false;
        d[i] = cpf[i].digitValue();
    }
    // A run of one repeated digit passes the check-digit arithmetic: for 11111111111 the sums are
    // 54 and 65, both leave remainder 10, and both give check digit 1. Such runs are therefore
    // rejected separately.
    bool allEqual = true;
    for (int i = 1; i < 11; ++i) allEqual = allEqual && d[i] == d[0];
    if (allEqual) return false;
    // On the first pass (n = 9) the code checks d[9] against d[0..8] with weights 10 down to 2. On
    // the second pass (n = 10) it checks d[10] against d[0..9] with weights 11 down to 2, so the
    // first check digit is itself weighted.
    for (int n = 9; n <= 10; ++n) {
        int sum = 0;
        for (int i = 0; i < n; ++i) sum += d[i] * (n + 1 - i);
        // A remainder of 0 or 1 maps to check digit 0. Any other remainder r maps to 11 − r, which
        // keeps the result a single digit.
        int r = sum % 11;
        if (d[n] != (r < 2 ? 0 : 11 - r)) return false;
    }
    return true;
}

} // namespace

// Runs against two separate databases. One holds only the schema, and the structural tests insert
// and delete rows there. The other holds the schema plus demo data, and the tests only read from
// it. Slots run in declaration order between initTestCase and cleanupTestCase, and each *_data
// slot supplies the rows for the test of the same name.
class TstSchema : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyColumnExists();
    void columnTypes_data();
    void columnTypes();
    void keys_data();
    void keys();
    void requiredColumnsHaveDefaults();
    void journalTimeDefaultsToNow();
    void cardAndBarcodeAreUnique_data();
    void cardAndBarcodeAreUnique();
    void schemaReloads();

    void demoUsersDigest_data();
    void demoUsersDigest();
    void demoHasFreeFutureSlots();
    void demoClients();
    void demoVersionPerCompany();
    void demoFixedRoles();
    void demoPaymentPlans();
    void demoVouchersConsistent();
    void demoVoucherPaymentsAddUp();
    void demoNamesHaveNoRepeatedWord();

private:
    // The structural tests write to this database. Each one deletes the rows it inserted, because
    // later slots insert the same ids again.
    std::unique_ptr<TestDb> m_db;       // schema only
    std::unique_ptr<TestDb> m_demo;     // schema + demo data
    // A session setting made through this connection, such as the sql_mode in
    // requiredColumnsHaveDefaults, stays in force for every later slot that uses it.
    std::unique_ptr<db::Connection> m_conn;
    std::unique_ptr<db::Connection> m_demoConn;

    // Returns the single value of a query run on the demo database.
    QVariant demoScalar(const QString& sql) { return m_demoConn->scalar(sql); }
};

// Both databases are built once for the whole run. The second is constructed with true, and the
// field comments describe it as the one carrying demo data.
void TstSchema::initTestCase()
{
    m_db = std::make_unique<TestDb>(QStringLiteral("schema"));
    m_conn = m_db->connect();
    m_demo = std::make_unique<TestDb>(QStringLiteral("schema_demo"), true);
    m_demoConn = m_demo->connect();
}

// The connections are released before the TestDb objects they came from, so no connection outlives
// its database object.
void TstSchema::cleanupTestCase()
{
    m_conn.reset();
    m_demoConn.reset();
    m_db.reset();
    m_demo.reset();
}

// Collects every existing table.column pair, lower-cased, into a set. It then reports each kTables
// column missing from that set, so a single run lists all the gaps at once.
void TstSchema::everyColumnExists()
{
    db::Query q(*m_conn);
    q.open(QStringLiteral("select lower(table_name) as t, lower(column_name) as c from information_schema.columns "
                          "where table_schema = database()"));
    QSet<QString> present;
    QSet<QString> tables;
    // information_schema.columns also lists the columns of views, so the search-index views enter
    // both sets just like the tables do.
    for (; !q.eof(); q.next()) {
        present.insert(q.field("t").toString() + '.' + q.field("c").toString());
        tables.insert(q.field("t").toString());
    }
    QStringList missing;
    for (const ColumnSpec& t : kTables) {
        // SkipEmptyParts means that doubled or trailing blanks in a column list do not produce an
        // empty column name.
        const QStringList cols = QString::fromLatin1(t.columns).split(' ', Qt::SkipEmptyParts);
        for (const QString& c : cols) {
            const QString key = QString::fromLatin1(t.table) + '.' + c;
            if (!present.contains(key)) missing << key;
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable("missing columns: " + missing.join(", ")));
    // Any table or view in the database that is not in kTables makes this count too high, so the
    // list must be kept complete as well as correct.
    QCOMPARE(tables.size(), int(std::size(kTables)));

    // Views have a NULL engine and a NULL collation, so both comparisons are unknown for them and
    // only base tables are counted. Every base table must be InnoDB with utf8mb4_unicode_ci.
    q.open(QStringLiteral("select count(*) as n from information_schema.tables where table_schema = database() "
                          "and (engine <> 'InnoDB' or table_collation <> 'utf8mb4_unicode_ci')"));
    QCOMPARE(q.field("n").toInt(), 0);
}

void TstSchema::columnTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");   // information_schema column_type

    // Each expected type is written as information_schema reports column_type after lower-casing,
    // including the declared length or precision, for example varchar(80) or decimal(18,4).
    const struct { const char *t, *c, *type; } rows[] = {
        {"cliente", "nome", "varchar(80)"},          {"cliente", "cpf", "varchar(20)"},
        {"cliente", "sexo", "char(1)"},              {"cliente", "senha", "varchar(35)"},
        {"cliente", "carteira", "varchar(60)"},      {"cliente", "telefone", "varchar(40)"},
        {"cliente", "cartaosus", "varchar(45)"},     {"cliente", "filiacaomaterna", "varchar(100)"},
        {"cliente", "dtnasc", "date"},               {"cliente", "dthcadastro", "datetime"},
        {"cliente", "ie", "varchar(30)"},
        {"cendereco", "uf", "char(2)"},              {"cendereco", "cep", "varchar(10)"},
        {"cendereco", "numero", "varchar(15)"},      {"cendereco", "bairro", "varchar(60)"},
        {"parceiro", "nome", "varchar(120)"},        {"parceiro", "telefone", "varchar(80)"},
        {"parceiro", "fatendimento", "varchar(80)"},
        {"pendereco", "uf", "varchar(2)"},           {"pendereco", "complemento", "varchar(80)"},
        {"pservico", "valor", "decimal(18,4)"},      {"pservico", "comissao", "decimal(18,4)"},
        {"servico", "procedimento", "varchar(150)"}, {"servico", "descricao", "varchar(150)"},
        {"agenda", "dthinicial", "datetime"},
        {"atendimento", "codbarras", "varchar(60)"}, {"atendimento", "total", "decimal(18,4)"},
        {"atendimento", "observacao", "longtext"},
        {"iatendimento", "total", "decimal(18,4)"},
        {"pedido", "observacao", "longtext"},        {"pedido", "totalpago", "decimal(18,4)"},
        {"planopag", "nome", "varchar(60)"},         {"planopag", "acrescimop", "double"},
        {"planopag", "acrescimov", "decimal(18,4)"},
        {"receber", "dtvenc", "datetime"},           {"receber", "valor", "decimal(18,4)"},
        {"fluxocaixa", "lancamento", "varchar(80)"}, {"fluxocaixa", "historico", "varchar(50)"},
        {"fluxocaixa", "tipo", "varchar(1)"},
        {"empresa", "nome", "varchar(100)"},         {"login", "nome", "varchar(100)"},
        {"orcamento", "observacao", "varchar(120)"}, {"orcamento", "carteira", "varchar(60)"},
        {"climed", "codbarras", "varchar(60)"},      {"iclimed", "descricao", "varchar(60)"},
        {"iclicir", "valor", "decimal(18,4)"},
        {"finternamento", "nome", "varchar(255)"},   {"finternamento", "endereco", "varchar(160)"},
        {"finternamento", "cidade", "varchar(80)"},  {"finternamento", "cep", "varchar(15)"},
        {"finternamento", "histclinica", "longtext"},
        {"pmedica", "leito", "varchar(40)"},         {"itpmedica", "prescricao", "varchar(255)"},
        {"medicamento", "nome", "varchar(80)"},      {"medicamento", "unmed", "varchar(30)"},
        {"medicamento", "lote", "varchar(20)"},      {"medicamento", "validade", "date"},
        {"medicamento", "estoque", "double"},        {"smedicamento", "quantidade", "double"},
        {"atualiza", "novidades", "longtext"},       {"logsync", "sql", "longtext"},
    };
    // Each row is named table.column, so a failure names the exact column.
    for (const auto& r : rows)
        QTest::addRow("%s.%s", r.t, r.c) << QString::fromLatin1(r.t) << QString::fromLatin1(r.c)
                                         << QString::fromLatin1(r.type);
}

// A column that does not exist returns a null QVariant, which reads as an empty string and fails
// the comparison, naming the expected type.
void TstSchema::columnTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, type);
    // The table and column names come only from the fixed rows in columnTypes_data and are pasted
    // straight into the SQL text.
    const QVariant got = m_conn->scalar(
        QStringLiteral("select lower(column_type) from information_schema.columns where table_schema = database() "
                       "and table_name = '%1' and column_name = '%2'").arg(table, column));
    QCOMPARE(got.toString(), type);
}

void TstSchema::keys_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");   // primary-key columns in order

    // Order matters in these lists. The expected string must follow the column order of the
    // primary key, joined by commas without blanks.
    const struct { const char *t, *k; } rows[] = {
        {"cliente", "id,empresa"},           {"cendereco", "id,empresa,cliente"},
        {"atendimento", "id,empresa"},       {"iatendimento", "id,atendimento,empresa"},
        {"pedido", "id,empresa"},            {"caixas", "id,empresa"},
        {"fluxocaixa", "id,empresa"},        {"receber", "id,empresa"},
        {"planopag", "id,empresa"},          {"especialidade", "id,empresa"},
        {"exame", "id,empresa"},             {"medicamento", "id,empresa"},
        {"orcamento", "id,empresa"},         {"iorcamento", "id,empresa,orcamento"},
        {"climed", "id,empresa"},            {"iclimed", "id,climed,empresa"},
        {"clicir", "id,empresa"},            {"iclicir", "id,clicir,empresa"},
        {"finternamento", "id,empresa"},     {"pmedica", "id,empresa"},
        {"itpmedica", "id,empresa,pmedica"}, {"smedicamento", "id,empresa"},
        {"parceiro", "id"},                  {"servico", "id"},
        {"agenda", "id"},                    {"pservico", "id"},
        {"atualiza", "empresa,versao"},      {"logsync", "id,origem"},
    };
    // The table name alone serves as the row name, so each table can appear only once in this
    // list.
    for (const auto& r : rows)
        QTest::newRow(r.t) << QString::fromLatin1(r.t) << QString::fromLatin1(r.k);
}

// Concatenates the primary-key columns in key order. For cliente this must read "id,empresa". A
// table without a primary key yields null, which reads as an empty string and fails.
void TstSchema::keys()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    const QVariant got = m_conn->scalar(
        QStringLiteral("select group_concat(column_name order by seq_in_index) from information_schema.statistics "
                       "where table_schema = database() and table_name = '%1' and index_name = 'PRIMARY'")
            .arg(table));
    QCOMPARE(got.toString(), key);
}

// Other programs write these tables too and may leave out columns the
// application always fills: under strict mode such inserts must still work.
void TstSchema::requiredColumnsHaveDefaults()
{
    // Lists NOT NULL columns that have no default, restricted to base tables. Primary-key columns
    // are skipped because every insert names them. Over zero rows group_concat yields NULL, which
    // is why the check that follows accepts either a null or an empty result.
    const QVariant missing = m_conn->scalar(QStringLiteral(
        "select group_concat(concat(table_name, '.', column_name)) from information_schema.columns c "
        "where table_schema = database() and is_nullable = 'NO' and column_default is null "
        "and exists (select 1 from information_schema.tables t where t.table_schema = c.table_schema "
        "and t.table_name = c.table_name and t.table_type = 'BASE TABLE') "
        "and not exists (select 1 from information_schema.statistics s where s.table_schema = c.table_schema "
        "and s.table_name = c.table_name and s.column_name = c.column_name and s.index_name = 'PRIMARY')"));
    QVERIFY2(missing.isNull() || missing.toString().isEmpty(), qPrintable(missing.toString()));

    // Strict mode turns a missing value for a NOT NULL column without a default into an error.
    // This makes the inserts below prove that the defaults really work.
    m_conn->exec(QStringLiteral("set session sql_mode = 'STRICT_TRANS_TABLES'"));
    // Both inserts name only the key and the name. The read-back expects tipo and excluido to
    // default to 0 each, which concatenates to "00".
    m_conn->exec(QStringLiteral("insert into cliente (id, empresa, nome) values (1, 1, 'X')"));
    m_conn->exec(QStringLiteral("insert into cliente (id, empresa, nome) values (2, 1, 'Y')"));
    QCOMPARE(m_conn->scalar(QStringLiteral("select concat(tipo, excluido) from cliente where id = 2")).toString(),
             QStringLiteral("00"));
    // Emptying cliente here matters because cardAndBarcodeAreUnique inserts cliente ids 1 and 7
    // again.
    m_conn->exec(QStringLiteral("delete from cliente"));
}

// Checks that an insert leaving out dth still gets a timestamp near the current time.
void TstSchema::journalTimeDefaultsToNow()
{
    // sql is a reserved word in MySQL, so the column name needs backquotes.
    m_conn->exec(QStringLiteral("insert into logsync (id, origem, `sql`) values (1, -1, 'delete from x')"));
    // The 60-second window, taken as an absolute difference, tolerates a slow run and either sign
    // of the difference.
    QVERIFY(m_conn->scalar(QStringLiteral("select abs(timestampdiff(second, dth, now())) < 60 from logsync "
                                          "where id = 1 and origem = -1")).toBool());
    m_conn->exec(QStringLiteral("delete from logsync"));
}

// Each row supplies two inserts, and the second one must be rejected as a duplicate. In the card
// and barcode rows the primary keys differ, so the rejection must come from a unique index on
// carteira or codbarras.
void TstSchema::cardAndBarcodeAreUnique_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("card") << "insert into cliente (id, empresa, nome, carteira) values (1, 1, 'A', '123456789001001')"
                          << "insert into cliente (id, empresa, nome, carteira) values (1, 2, 'B', '123456789001001')";
    QTest::newRow("barcode") << "insert into atendimento (id, empresa, codbarras) values (52, 1, '52001')"
                             << "insert into atendimento (id, empresa, codbarras) values (1, 2, '52001')";
    QTest::newRow("client id within company")
        << "insert into cliente (id, empresa, nome) values (7, 1, 'A')"
        << "insert into cliente (id, empresa, nome) values (7, 1, 'B')";
    // One numbering over every company: a prescription's lines are found by its number alone.
    QTest::newRow("sheet number across companies")
        << "insert into finternamento (id, empresa, nome) values (4, 1, 'A')"
        << "insert into finternamento (id, empresa, nome) values (4, 2, 'B')";
    // These rows use the same id with different empresa values, which gives distinct (id, empresa)
    // primary keys. The rejection must therefore come from a separate unique index on id alone.
    QTest::newRow("prescription number across companies")
        << "insert into pmedica (id, empresa, nome) values (4, 1, 'A')"
        << "insert into pmedica (id, empresa, nome) values (4, 2, 'B')";
}

// A clash between two workstations must come back as a duplicate key (1062), so
// the writer can draw a new number; the same client id in another company is fine.
void TstSchema::cardAndBarcodeAreUnique()
{
    // The code stays 0 if the second insert succeeds, so an insert that is wrongly accepted fails
    // the comparison with 0 instead of 1062.
    QFETCH(QString, first);
    QFETCH(QString, second);
    m_conn->exec(first);
    unsigned code = 0;
    try {
        m_conn->exec(second);
    } catch (const db::DbError& e) {
        code = e.code();
    }
    // The tables are emptied before the comparison because a failing QCOMPARE returns from the
    // slot, and later rows of this test reuse the same ids.
    m_conn->exec(QStringLiteral("delete from cliente"));
    for (const char* t : {"atendimento", "finternamento", "pmedica"})
        m_conn->exec(QStringLiteral("delete from ") + QLatin1String(t));
    QCOMPARE(code, 1062u);
    // The converse case: the same client id in two different companies must be accepted.
    m_conn->exec(QStringLiteral("insert into cliente (id, empresa, nome) values (7, 1, 'A')"));
    m_conn->exec(QStringLiteral("insert into cliente (id, empresa, nome) values (7, 2, 'A')"));
    m_conn->exec(QStringLiteral("delete from cliente"));
}

// Runs the schema script again on a database that already holds it. Afterwards the number of
// tables and views must still equal the length of kTables, so the script can be applied twice
// without adding or losing objects.
void TstSchema::schemaReloads()
{
    m_db->loadFile(TestDb::sourcePath(QStringLiteral("db/schema.sql")));
    QCOMPARE(m_conn->scalar(QStringLiteral("select count(*) from information_schema.tables "
                                           "where table_schema = database()")).toInt(),
             int(std::size(kTables)));
}

// Each demo login comes with the company it is expected to belong to.
void TstSchema::demoUsersDigest_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("empresa");
    QTest::newRow("demo") << "demo" << 1;
    QTest::newRow("loja3") << "loja3" << 3;
    QTest::newRow("carlos") << "carlos" << 1;
}

// All three demo logins must store the same upper-case digest, belong to the given company and
// have a display name.
void TstSchema::demoUsersDigest()
{
    QFETCH(QString, login);
    QFETCH(int, empresa);
    db::Query q(*m_demoConn);
    q.open(QStringLiteral("select senha, empresa, nome from login where login = '%1'").arg(login));
    // Reaching eof right after open means no login row has this name.
    QVERIFY(!q.eof());
    QCOMPARE(q.field("senha").toString(), md5Upper("demo"));
    QCOMPARE(q.field("empresa").toInt(), empresa);
    QVERIFY(!q.field("nome").toString().isEmpty());
}

// The first count joins each slot to its partner's prices and addresses. Because a slot can match
// several prices, only distinct slot ids are counted.
void TstSchema::demoHasFreeFutureSlots()
{
    // Free as the scheduling lists see it: active, ahead, no voucher item on it,
    // and an active price of the same partner and physician.
    const int free = demoScalar(QStringLiteral(
        "select count(distinct a.id) from agenda a join pservico ps on ps.parceiro = a.parceiro "
        "and ps.medico = a.medico and ps.status = 1 join pendereco pe on pe.id = a.endereco "
        "and pe.parceiro = a.parceiro where a.status = 1 and a.dthinicial > now() "
        "and not exists (select 1 from iatendimento i where i.agenda = a.id)")).toInt();
    // The count is printed on failure so a shortfall shows how many free slots there were.
    QVERIFY2(free >= 100, qPrintable(QString::number(free)));
    // The per-company check is looser than the first count. It only requires a future slot without
    // voucher items at an address of that company, and it does not look at status or price.
    for (int empresa : {1, 2, 3}) {
        const int n = demoScalar(QStringLiteral(
            "select count(*) from agenda a join pendereco pe on pe.id = a.endereco where pe.empresa = %1 "
            "and a.dthinicial > now() and not exists (select 1 from iatendimento i where i.agenda = a.id)")
            .arg(empresa)).toInt();
        QVERIFY2(n > 0, qPrintable(QStringLiteral("company %1").arg(empresa)));
    }
    // Clinic cases book the clinic with the case's physicians, for service 1154.
    QVERIFY(demoScalar(QStringLiteral(
        "select count(*) from agenda a where a.parceiro = 71 and a.medico <> 0 and a.dthinicial > now() "
        "and exists (select 1 from pservico ps where ps.parceiro = 71 and ps.servico = 1154 and ps.status = 1)"))
                .toInt() > 0);
    // Some future slots are already taken (one by a cancelled voucher) so the lists have something to hide.
    QVERIFY(demoScalar(QStringLiteral("select count(*) from agenda a join iatendimento i on i.agenda = a.id "
                                      "join atendimento t on t.id = i.atendimento and t.empresa = i.empresa "
                                      "where a.dthinicial > now() and t.status = 3")).toInt() > 0);
}

// Checks every demo client. Each CPF must be valid and unique across all companies. Each card must
// be unique and carry the client's id and company, and each client must have a 32-character
// password, a valid birth date and a sex of M or F.
void TstSchema::demoClients()
{
    db::Query q(*m_demoConn);
    q.open(QStringLiteral("select id, empresa, cpf, carteira, senha, dtnasc, sexo from cliente"));
    // rowCount is read before the loop, so it counts all clients and not only those still unread.
    QVERIFY(q.rowCount() >= 200);
    QSet<QString> cards;
    QSet<QString> cpfs;
    QSet<int> companies;
    for (; !q.eof(); q.next()) {
        const QString cpf = q.field("cpf").toString();
        const QString card = q.field("carteira").toString();
        // The suffix is the id followed by the company padded to three digits. For id 1 in company
        // 1 it is "1001", which "123456789001001" ends with.
        const QString suffix = q.field("id").toString() + QStringLiteral("%1").arg(q.field("empresa").toInt(), 3, 10,
                                                                                    QLatin1Char('0'));
        QVERIFY2(validCpf(cpf), qPrintable(cpf));
        QVERIFY2(!cpfs.contains(cpf), qPrintable(cpf));
        // On top of the suffix, a card must be 15 characters long and not start with '0'.
        QVERIFY2(card.size() == 15 && card.endsWith(suffix) && card[0] != '0' && !cards.contains(card),
                 qPrintable(card));
        // 32 is the length of an MD5 hex digest like the one md5Upper produces. Only the length is
        // checked, not the case.
        QCOMPARE(q.field("senha").toString().size(), 32);
        QVERIFY(q.field("dtnasc").toDate().isValid());
        QVERIFY(q.field("sexo").toString() == "M" || q.field("sexo").toString() == "F");
        cards.insert(card);
        cpfs.insert(cpf);
        companies.insert(q.field("empresa").toInt());
    }
    // The demo clients must span exactly companies 1, 2 and 3, with none missing and none extra.
    QCOMPARE(companies, (QSet<int>{1, 2, 3}));
    QVERIFY(demoScalar(QStringLiteral("select count(*) from cendereco")).toInt() >= 100);
    // Counts addresses whose client is not found under the same company. The left join leaves
    // cl.id null for each one, and zero are allowed.
    QCOMPARE(demoScalar(QStringLiteral("select count(*) from cendereco ce left join cliente cl on "
                                       "cl.id = ce.cliente and cl.empresa = ce.empresa where cl.id is null")).toInt(),
             0);
}

void TstSchema::demoVersionPerCompany()
{
    // Each of the three companies must have its own atualiza row carrying this version.
    for (int empresa : {1, 2, 3})
        QCOMPARE(demoScalar(QStringLiteral("select versao from atualiza where empresa = %1").arg(empresa)).toString(),
                 QStringLiteral("1.0.3.1"));
}

// Partners 1 and 71 and service 1154 must be present, along with at least 60 services. Some
// partner prices must be inactive, so the lists have inactive entries to leave out.
void TstSchema::demoFixedRoles()
{
    QVERIFY(!demoScalar(QStringLiteral("select nome from parceiro where id = 1")).toString().isEmpty());
    QVERIFY(!demoScalar(QStringLiteral("select nome from parceiro where id = 71")).toString().isEmpty());
    QCOMPARE(demoScalar(QStringLiteral("select count(*) from servico where id = 1154")).toInt(), 1);
    QVERIFY(demoScalar(QStringLiteral("select count(*) from servico")).toInt() >= 60);
    QVERIFY(demoScalar(QStringLiteral("select count(*) from pservico where status <> 1")).toInt() > 0);
    // Partners 1 and 71 can be booked from every company.
    QCOMPARE(demoScalar(QStringLiteral("select count(distinct empresa) from pendereco where parceiro = 1")).toInt(), 3);
    QCOMPARE(demoScalar(QStringLiteral("select count(distinct empresa) from pendereco where parceiro = 71")).toInt(), 3);
    // Open orders held by company 1 for companies 1 and 3, on slots of the order's partner.
    QCOMPARE(demoScalar(QStringLiteral("select count(distinct emppedido) from pedido where empresa = 1 and status = 0 "
                                       "and emppedido in (1, 3)")).toInt(), 2);
    // An order whose slot is missing, or whose slot belongs to another partner, leaves a.id null
    // and is counted.
    QCOMPARE(demoScalar(QStringLiteral("select count(*) from pedido p left join agenda a on a.id = p.agenda "
                                       "and a.parceiro = p.parceiro where a.id is null")).toInt(), 0);
}

// For each company, plan 1 must be named DINHEIRO. At least one plan must carry a percentage
// surcharge and at least one a fixed surcharge, and a plan with two instalments must use the
// intervals 30 and 60.
void TstSchema::demoPaymentPlans()
{
    for (int empresa : {1, 2, 3}) {
        QCOMPARE(demoScalar(QStringLiteral("select nome from planopag where id = 1 and empresa = %1").arg(empresa))
                     .toString(), QStringLiteral("DINHEIRO"));
        QVERIFY(demoScalar(QStringLiteral("select count(*) from planopag where empresa = %1 and acrescimop > 0")
                               .arg(empresa)).toInt() > 0);
        QVERIFY(demoScalar(QStringLiteral("select count(*) from planopag where empresa = %1 and acrescimov > 0")
                               .arg(empresa)).toInt() > 0);
        // Ordering the intervals makes the result "30,60" whatever order the instalment rows were
        // stored in. No plan with exactly two instalments yields null, which reads as an empty
        // string and fails.
        QCOMPARE(demoScalar(QStringLiteral("select group_concat(pp.intervalo order by pp.intervalo) from planopag p "
                                           "join pplanopag pp on pp.plano = p.id and pp.empresa = p.empresa "
                                           "where p.empresa = %1 group by p.id having count(*) = 2").arg(empresa))
                     .toString(), QStringLiteral("30,60"));
    }
}

// Vouchers add up, barcodes follow id + company, payments point at them.
void TstSchema::demoVouchersConsistent()
{
    // Counts vouchers that break any of these rules. valor and comissao must equal their items'
    // sums. total may exceed valor + comissao, to allow for a surcharge, but may not fall below
    // it. codbarras must be the id followed by the company padded to three digits, so id 52 in
    // company 1 gives "52001".
    QCOMPARE(demoScalar(QStringLiteral(
        "select count(*) from atendimento t where t.valor <> (select sum(valor) from iatendimento i "
        "where i.atendimento = t.id and i.empresa = t.empresa) or t.comissao <> (select sum(comissao) "
        "from iatendimento i where i.atendimento = t.id and i.empresa = t.empresa) or t.total < t.valor + t.comissao "
        "or t.codbarras <> concat(t.id, lpad(t.empresa, 3, '0'))")).toInt(), 0);
    // Open vouchers (status 0) are required so the demo has vouchers still to work on.
    QVERIFY(demoScalar(QStringLiteral("select count(*) from atendimento where status = 0")).toInt() >= 10);
    // Each cash entry of type 0 must carry the barcode of an existing voucher in its lancamento.
    QCOMPARE(demoScalar(QStringLiteral(
        "select count(*) from fluxocaixa f where f.tiplanc = 0 and not exists (select 1 from atendimento t "
        "where t.codbarras = f.lancamento)")).toInt(), 0);
    QCOMPARE(demoScalar(QStringLiteral(
        "select count(*) from receber r where not exists (select 1 from atendimento t "
        "where t.codbarras = r.lancamento)")).toInt(), 0);
    // Each user has at most one open cash period.
    QCOMPARE(demoScalar(QStringLiteral("select count(*) from (select usuario, empresa from caixas where status = 0 "
                                       "group by usuario, empresa having count(*) > 1) x")).toInt(), 0);
    // A billed clinic case points at its voucher.
    QCOMPARE(demoScalar(QStringLiteral("select count(*) from climed c join atendimento t on t.codbarras = c.codbarras "
                                       "join iatendimento i on i.atendimento = t.id and i.empresa = t.empresa "
                                       "where i.servico = 1154 and i.parceiro = 71")).toInt(), 1);
}

// What a voucher charges is what its payments show: the items' totals, plus a
// surcharge only when a plan that carries one paid part of it; the cash credits
// and receivables of its barcode add up to its total (the instalments of a plan
// share the amount, they do not each carry all of it).
void TstSchema::demoVoucherPaymentsAddUp()
{
    // Holds the sum of the item totals for the outer query's voucher t. It is spliced into the
    // queries below as %1.
    const QString items = QStringLiteral(
        "(select sum(i.total) from iatendimento i where i.atendimento = t.id and i.empresa = t.empresa)");
    // Adds the voucher's cash credits to its receivables, both matched by company and barcode.
    // Each sum is wrapped in coalesce so that a voucher paid only one way counts the other side as
    // 0 rather than making the whole sum null.
    const QString paid = QStringLiteral(
        "(coalesce((select sum(f.valor) from fluxocaixa f where f.empresa = t.empresa and f.lancamento = t.codbarras "
        "and f.tiplanc = 0 and f.tipo = 'C'), 0) + coalesce((select sum(r.valor) from receber r "
        "where r.empresa = t.empresa and r.lancamento = t.codbarras and r.tipo = 0), 0))");
    // This fragment starts at "from" so the same joins and filters can follow either "select 1"
    // inside exists or the select max(...) that computes the surcharge cap. It refers to the outer
    // voucher t.
    const QString surchargedPlans = QStringLiteral(
        "from receber r join planopag p on p.id = r.plano and p.empresa = r.empresa "
        "where r.empresa = t.empresa and r.lancamento = t.codbarras and (p.acrescimop > 0 or p.acrescimov > 0)");

    // Every item is its price plus the commission.
    QCOMPARE(demoScalar(QStringLiteral("select count(*) from iatendimento where total <> valor + comissao")).toInt(), 0);

    // No surcharged plan among the payments: the total is the items' sum.
    QVariant bad = demoScalar(QStringLiteral(
        "select group_concat(t.codbarras order by t.empresa, t.id) from atendimento t where t.total <> %1 "
        "and not exists (select 1 %2)").arg(items, surchargedPlans));
    // group_concat over no vouchers yields null, so a null result means every voucher without a
    // surcharged plan totals exactly its items.
    QVERIFY2(bad.isNull(), qPrintable("total is not the items' sum: " + bad.toString()));

    // A surcharged plan paid: the total carries a surcharge, at most that plan's surcharge on the total.
    bad = demoScalar(QStringLiteral(
        "select group_concat(t.codbarras order by t.empresa, t.id) from atendimento t where exists (select 1 %2) "
        "and (t.total <= %1 or t.total - %1 > (select max(round(t.total * p.acrescimop / 100 + p.acrescimov, 2)) %2))")
        .arg(items, surchargedPlans));
    QVERIFY2(bad.isNull(), qPrintable("surcharge out of range: " + bad.toString()));
    // At least one surcharged voucher must exist, or the range check above would pass without
    // checking anything.
    QVERIFY(demoScalar(QStringLiteral("select count(*) from atendimento t where exists (select 1 %1)")
                           .arg(surchargedPlans)).toInt() > 0);

    // Cash credits plus receivables make up the total, cancelled vouchers included.
    bad = demoScalar(QStringLiteral(
        "select group_concat(t.codbarras order by t.empresa, t.id) from atendimento t where %1 <> t.total").arg(paid));
    QVERIFY2(bad.isNull(), qPrintable("payments do not add up to the total: " + bad.toString()));

    // A receivable is owed by the voucher's client, on an instalment of its own plan.
    QCOMPARE(demoScalar(QStringLiteral(
        "select count(*) from receber r join atendimento t on t.codbarras = r.lancamento and t.empresa = r.empresa "
        "left join pplanopag pp on pp.id = r.parcela and pp.plano = r.plano and pp.empresa = r.empresa "
        "where r.cliente <> t.cliente or r.empcliente <> t.empcliente or pp.id is null")).toInt(), 0);
}

// Typing slips such as "SIMONE SIMONE CARVALHO": no word twice in a row in a
// client's name or mother's name.
void TstSchema::demoNamesHaveNoRepeatedWord()
{
    // A C++ "\\\\2" becomes \\2 in the SQL text and \2 in the string value, which is a
    // back-reference to the captured word. The word must be preceded by the start or a blank,
    // repeated after a single blank, and followed by a blank or the end. A missing mother's name
    // is compared as an empty string.
    const QVariant bad = demoScalar(QStringLiteral(
        "select group_concat(concat(id, '/', empresa, ' ', nome, ' / ', coalesce(filiacaomaterna, '')) separator '; ') "
        "from cliente where nome regexp '(^| )([^ ]+) \\\\2( |$)' "
        "or coalesce(filiacaomaterna, '') regexp '(^| )([^ ]+) \\\\2( |$)'"));
    QVERIFY2(bad.isNull(), qPrintable(bad.toString()));
    // The check itself sees a doubled word at the start, in the middle and at the end.
    QCOMPARE(demoScalar(QStringLiteral(
        "select ('SIMONE SIMONE CARVALHO' regexp '(^| )([^ ]+) \\\\2( |$)') + ('ANA SILVA SILVA' regexp "
        "'(^| )([^ ]+) \\\\2( |$)') + ('ANA SILVA SILVANA' regexp '(^| )([^ ]+) \\\\2( |$)') + "
        "('ANA ANALIA' regexp '(^| )([^ ]+) \\\\2( |$)')")).toInt(), 2);
}

// Generates main, which runs the private slots above in declaration order. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstSchema)
#include "tst_schema.moc"
