/*
 * Generates a branch's five years of invented data from one fixed seed and loads it into a
 * database. build draws every value from a single Rng in a fixed order and writes each table as a
 * tab-separated file through Tsv. It then runs the schema script, drops the big tables' secondary
 * indexes and every trigger, loads the files with LOAD DATA INFILE, and restores the indexes and
 * triggers. Sections share in-memory lists (users, services, partner prices, clients, cash
 * periods, voucher barcodes) that later tables take their references from, so their order matters.
 * runScript and loadWithoutTriggers also serve multiplyClients, which copies another schema's
 * clients.
 */
#include "bench/scale/ScaleData.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

namespace scale {

namespace {

// ---------------------------------------------------------------- randomness

// splitmix64: the same numbers on every machine and compiler.
struct Rng {
    // The whole state: with the same seed the same sequence follows, and every later draw depends
    // on how many came before.
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed) {}
    // Each call moves the state one fixed step and mixes the new state into the returned value.
    uint64_t next()
    {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Returns 0 to n-1; for n of 0 or 1 it returns 0 without drawing, so no modulo by zero is
    // taken.
    int below(int n) { return n <= 1 ? 0 : int(next() % uint64_t(n)); }
    // Both ends are included: between(3, 6) returns 3, 4, 5 or 6.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // Keeps the top 53 bits and scales them to a fraction that is at least 0 and below 1.
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Always consumes one draw, whether or not the event happens; chance(0.15) is true on about 15
    // % of calls.
    bool chance(double p) { return unit() < p; }
};

// Picks an index with probability proportional to its weight.
class Weighted {
public:
    // Stores running totals: weights {0.55, 0.30, 0.15} become {0.55, 0.85, 1.0}.
    explicit Weighted(const std::vector<double>& w)
    {
        double t = 0;
        for (double x : w) m_cum.push_back(t += x);
    }
    // Scales a unit draw to the total and returns the first running total above it; with the
    // totals above, 0.6 picks index 1. An entry of weight zero repeats its predecessor's total, so
    // upper_bound passes over it and it is never picked.
    int pick(Rng& r) const
    {
        const double x = r.unit() * m_cum.back();
        return int(std::upper_bound(m_cum.begin(), m_cum.end(), x) - m_cum.begin());
    }
    bool empty() const { return m_cum.empty(); }

private:
    std::vector<double> m_cum;
};

// ---------------------------------------------------------------- names

struct Name { const char* text; double weight; char sex; };

// Frequent first names of the counter's clients; RUBENS is a name the counter
// searches for (about 0.16 % of the clients, 4 000 at two million), TEODORICO
// a rare one (a few in 200 000, tens at two million).
const Name FirstNames[] = {
    {"MARIA", 9.0, 'F'}, {"JOSE", 6.0, 'M'}, {"ANA", 4.5, 'F'}, {"JOAO", 3.5, 'M'}, {"ANTONIO", 3.0, 'M'},
    {"FRANCISCO", 2.6, 'M'}, {"CARLOS", 2.2, 'M'}, {"PAULO", 2.0, 'M'}, {"PEDRO", 1.8, 'M'}, {"LUCAS", 1.7, 'M'},
    {"LUIZ", 1.6, 'M'}, {"MARCOS", 1.5, 'M'}, {"LUIS", 1.2, 'M'}, {"GABRIEL", 1.4, 'M'}, {"RAFAEL", 1.3, 'M'},
    {"FRANCISCA", 2.0, 'F'}, {"DANIEL", 1.2, 'M'}, {"MARCELO", 1.1, 'M'}, {"BRUNO", 1.0, 'M'}, {"EDUARDO", 1.0, 'M'},
    {"FELIPE", 0.9, 'M'}, {"RAIMUNDO", 0.9, 'M'}, {"RODRIGO", 0.9, 'M'}, {"ANTONIA", 1.3, 'F'}, {"ADRIANA", 1.1, 'F'},
    {"JULIANA", 1.1, 'F'}, {"MARCIA", 1.0, 'F'}, {"FERNANDA", 1.0, 'F'}, {"PATRICIA", 1.0, 'F'}, {"ALINE", 0.9, 'F'},
    {"SANDRA", 0.8, 'F'}, {"CAMILA", 0.8, 'F'}, {"AMANDA", 0.7, 'F'}, {"BRUNA", 0.7, 'F'}, {"JESSICA", 0.7, 'F'},
    {"LETICIA", 0.6, 'F'}, {"JULIA", 0.6, 'F'}, {"LUCIANA", 0.6, 'F'}, {"VANESSA", 0.6, 'F'}, {"MARIANA", 0.6, 'F'},
    {"GABRIELA", 0.5, 'F'}, {"VERA", 0.5, 'F'}, {"VITORIA", 0.5, 'F'}, {"LARISSA", 0.5, 'F'}, {"CLAUDIA", 0.5, 'F'},
    {"BEATRIZ", 0.5, 'F'}, {"RITA", 0.4, 'F'}, {"SONIA", 0.4, 'F'}, {"TEREZINHA", 0.4, 'F'}, {"CONCEIÇÃO", 0.3, 'F'},
    {"SEBASTIÃO", 0.4, 'M'}, {"JOÃO", 0.6, 'M'}, {"ANTÔNIO", 0.4, 'M'}, {"MANOEL", 0.5, 'M'}, {"GERALDO", 0.4, 'M'},
    {"JORGE", 0.4, 'M'}, {"EDSON", 0.3, 'M'}, {"FABIO", 0.5, 'M'}, {"RICARDO", 0.5, 'M'}, {"SERGIO", 0.4, 'M'},
    {"ROBERTO", 0.4, 'M'}, {"ALEXANDRE", 0.4, 'M'}, {"ANDRE", 0.5, 'M'}, {"THIAGO", 0.5, 'M'}, {"MATHEUS", 0.5, 'M'},
    {"GUSTAVO", 0.4, 'M'}, {"LEONARDO", 0.4, 'M'}, {"VINICIUS", 0.3, 'M'}, {"WELLINGTON", 0.2, 'M'}, {"RUBENS", 0.16, 'M'},
    {"DJALMA", 0.03, 'M'}, {"EUGENIA", 0.05, 'F'}, {"IOLANDA", 0.05, 'F'}, {"WALDEMAR", 0.05, 'M'},
    {"TEODORICO", 0.0012, 'M'},
};

// Weighted as the first names; the sex field is 0 since surnames carry none.
const Name Surnames[] = {
    {"SILVA", 10.0, 0}, {"SANTOS", 7.0, 0}, {"OLIVEIRA", 5.0, 0}, {"SOUZA", 5.0, 0}, {"RODRIGUES", 3.0, 0},
    {"FERREIRA", 3.0, 0}, {"ALVES", 3.0, 0}, {"PEREIRA", 3.0, 0}, {"LIMA", 2.8, 0}, {"GOMES", 2.5, 0},
    {"COSTA", 2.4, 0}, {"RIBEIRO", 2.2, 0}, {"MARTINS", 2.0, 0}, {"CARVALHO", 2.0, 0}, {"ALMEIDA", 1.8, 0},
    {"LOPES", 1.6, 0}, {"SOARES", 1.5, 0}, {"FERNANDES", 1.5, 0}, {"VIEIRA", 1.4, 0}, {"BARBOSA", 1.4, 0},
    {"ROCHA", 1.2, 0}, {"DIAS", 1.2, 0}, {"NASCIMENTO", 1.2, 0}, {"ANDRADE", 1.0, 0}, {"MOREIRA", 1.0, 0},
    {"NUNES", 1.0, 0}, {"MARQUES", 0.9, 0}, {"MACHADO", 0.9, 0}, {"MENDES", 0.9, 0}, {"FREITAS", 0.8, 0},
    {"CARDOSO", 0.8, 0}, {"RAMOS", 0.8, 0}, {"GONÇALVES", 0.8, 0}, {"SANTANA", 0.7, 0}, {"TEIXEIRA", 0.7, 0},
    {"ARAUJO", 0.9, 0}, {"CAVALCANTE", 0.5, 0}, {"MONTEIRO", 0.4, 0}, {"MOURA", 0.5, 0}, {"CUNHA", 0.4, 0},
    {"PINTO", 0.4, 0}, {"BATISTA", 0.6, 0}, {"CORREIA", 0.5, 0}, {"MELO", 0.7, 0}, {"AZEVEDO", 0.4, 0},
    {"BEZERRA", 0.5, 0}, {"FARIAS", 0.4, 0}, {"SALES", 0.3, 0}, {"XAVIER", 0.2, 0}, {"QUEIROZ", 0.2, 0},
};

const char* Particles[] = {"DA", "DOS", "DE", "DO", "DAS"};

const char* Streets[] = {"RUA DAS FLORES", "AVENIDA BRASIL", "RUA SETE DE SETEMBRO", "RUA XV DE NOVEMBRO",
                         "AVENIDA GETULIO VARGAS", "RUA SAO JOSE", "RUA TIRADENTES", "AVENIDA JK",
                         "RUA DOM PEDRO II", "TRAVESSA DA PAZ", "RUA DAS PALMEIRAS", "RUA SANTA CATARINA",
                         "AVENIDA SANTOS DUMONT", "RUA BARAO DO RIO BRANCO", "RUA MARECHAL DEODORO"};
const char* Districts[] = {"CENTRO", "JARDIM AMERICA", "VILA NOVA", "SAO FRANCISCO", "SANTA CRUZ", "BOA VISTA",
                           "PLANALTO", "CIDADE ALTA", "JARDIM EUROPA", "VILA MARIA", "BELA VISTA", "ALVORADA"};
struct City { const char* name; const char* uf; };
// Client addresses use the first city for two draws in three (see the address loop), so it holds
// most clients.
const City Cities[] = {{"TERESINA", "PI"}, {"TIMON", "MA"}, {"PARNAIBA", "PI"}, {"PICOS", "PI"},
                       {"FORTALEZA", "CE"}, {"SAO LUIS", "MA"}, {"CAXIAS", "MA"}, {"FLORIANO", "PI"}};

// Position plus one is each speciality's id and is also used in the consultation services' codes.
const char* Consultations[] = {
    "CARDIOLOGIA", "DERMATOLOGIA", "GINECOLOGIA", "PEDIATRIA", "ORTOPEDIA", "OFTALMOLOGIA", "OTORRINOLARINGOLOGIA",
    "NEUROLOGIA", "UROLOGIA", "ENDOCRINOLOGIA", "GASTROENTEROLOGIA", "PSIQUIATRIA", "CLINICA GERAL", "PNEUMOLOGIA",
    "REUMATOLOGIA", "ANGIOLOGIA", "NEFROLOGIA", "MASTOLOGIA", "GERIATRIA", "NUTRICAO", "PSICOLOGIA",
    "FISIOTERAPIA", "FONOAUDIOLOGIA", "ODONTOLOGIA", "OBSTETRICIA"};
const char* Exams[] = {
    "HEMOGRAMA COMPLETO", "GLICEMIA EM JEJUM", "COLESTEROL TOTAL E FRACOES", "TRIGLICERIDEOS", "UREIA",
    "CREATININA", "TSH", "T4 LIVRE", "URINA TIPO I", "PARASITOLOGICO DE FEZES", "HEMOGLOBINA GLICADA",
    "ULTRASSONOGRAFIA ABDOMINAL", "ULTRASSONOGRAFIA OBSTETRICA", "ULTRASSONOGRAFIA TRANSVAGINAL",
    "ULTRASSONOGRAFIA DE TIREOIDE", "ELETROCARDIOGRAMA", "ECOCARDIOGRAMA", "RAIO X DE TORAX",
    "RAIO X DE COLUNA", "TOMOGRAFIA DE CRANIO", "RESSONANCIA DE JOELHO", "MAMOGRAFIA", "DENSITOMETRIA OSSEA",
    "ENDOSCOPIA DIGESTIVA", "COLONOSCOPIA", "PREVENTIVO", "TESTE ERGOMETRICO", "HOLTER 24 HORAS", "MAPA 24 HORAS",
    "AUDIOMETRIA", "ESPIROMETRIA", "ELETROENCEFALOGRAMA", "PSA TOTAL", "VITAMINA D", "FERRITINA", "BETA HCG",
    "TGO E TGP", "ACIDO URICO", "PCR", "VHS", "SOROLOGIA DENGUE", "TIPAGEM SANGUINEA", "COAGULOGRAMA",
    "CULTURA DE URINA", "CURATIVO"};

const char* Medicines[] = {"DIPIRONA", "PARACETAMOL", "AMOXICILINA", "IBUPROFENO", "LOSARTANA", "METFORMINA",
                           "OMEPRAZOL", "SINVASTATINA", "CAPTOPRIL", "AZITROMICINA", "SORO FISIOLOGICO",
                           "DEXAMETASONA", "BUSCOPAN", "DICLOFENACO", "CEFALEXINA", "PREDNISONA"};

// ---------------------------------------------------------------- time

// Times are seconds on the server's wall clock, kept as plain numbers.
using Secs = int64_t;
constexpr Secs Day = 86400;

// Formats with gmtime_r, which applies no time-zone shift, because the seconds already hold the
// server's local wall-clock time.
std::string stamp(Secs t, bool withTime = true)
{
    time_t tt = time_t(t);
    struct tm tm;
    gmtime_r(&tt, &tm);
    char b[64];
    if (withTime)
        std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_hour, tm.tm_min, tm.tm_sec);
    else
        std::snprintf(b, sizeof b, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return b;
}


// ---------------------------------------------------------------- files

class Tsv {
public:
    // Opens DIR/TABLE.tsv for writing with a 1 MiB buffer; a file that cannot be created throws
    // runtime_error.
    Tsv(const QString& dir, const char* table) : m_table(table)
    {
        m_path = QDir(dir).filePath(QString::fromLatin1(table) + QStringLiteral(".tsv"));
        m_f = std::fopen(m_path.toLocal8Bit().constData(), "w");
        if (!m_f) throw std::runtime_error("cannot write " + m_path.toStdString());
        std::setvbuf(m_f, nullptr, _IOFBF, 1 << 20);
    }
    ~Tsv() { if (m_f) std::fclose(m_f); }
    // Each writer adds one column; sep puts a tab before every column but the first of a row.
    Tsv& i(int64_t v) { sep(); std::fprintf(m_f, "%lld", (long long)v); return *this; }
    Tsv& s(const std::string& v) { sep(); std::fputs(v.c_str(), m_f); return *this; }
    Tsv& s(const char* v) { sep(); std::fputs(v, m_f); return *this; }
    // \N is how LOAD DATA marks a NULL column, as opposed to an empty string.
    Tsv& null() { sep(); std::fputs("\\N", m_f); return *this; }
    // t writes a full date and time, d only the date.
    Tsv& t(Secs v) { return s(stamp(v)); }
    Tsv& d(Secs v) { return s(stamp(v, false)); }
    // Writes cents as a decimal with two places, e.g. 12345 as 123.45; the sign is written apart
    // from the digits so -5 becomes -0.05.
    Tsv& money(int64_t cents)
    {
        sep();
        std::fprintf(m_f, "%s%lld.%02lld", cents < 0 ? "-" : "", (long long)(std::llabs(cents) / 100),
                     (long long)(std::llabs(cents) % 100));
        return *this;
    }
    // Ends the row, resets the first-column flag and counts the row for the load report.
    void end() { std::fputc('\n', m_f); m_first = true; ++m_rows; }
    // Safe to call before the destructor: the pointer is cleared so the file is closed once.
    void close() { if (m_f) std::fclose(m_f); m_f = nullptr; }
    const QString& path() const { return m_path; }
    const char* table() const { return m_table; }
    int64_t rows() const { return m_rows; }

private:
    void sep() { if (!m_first) std::fputc('\t', m_f); m_first = false; }
    FILE* m_f = nullptr;
    QString m_path;
    const char* m_table;
    bool m_first = true;
    int64_t m_rows = 0;
};

// ---------------------------------------------------------------- the model

constexpr int Companies = 3;
// The share of clients, vouchers and other rows drawn for each company; the three shares add to 1.
const double CompanyShare[Companies] = {0.55, 0.30, 0.15};

struct Partner {
    int id;
    double weight;          // share of the vouchers
    // The number of physicians generated for this partner, scaled with the factor.
    int physicians;
    // Whether the partner works in each company; only those get addresses, prices and vouchers
    // there.
    bool companies[Companies];
    std::vector<int> doctorIds;
    // The id of the partner's first address in each company, 0 where it has none.
    int address[Companies] = {0, 0, 0};
};

// Amounts in cents.
struct Price { int service; int64_t valor, comissao; };

// close is 0 for the period still open.
struct Period { int id; int user; Secs open, close; };

// share is the plan's part of the vouchers; intervals are days to each instalment, and an empty
// list means paid at once into the cash flow; pct is a percentage surcharge and fixed a surcharge
// in cents.
struct Plan { int id; const char* name; double share; std::vector<int> intervals; double pct; int64_t fixed; };

// Built once; plan ids run 1 to 6 and also index the second dimension of instalmentId, which has
// room for 8.
const std::vector<Plan>& plans()
{
    static const std::vector<Plan> p = {
        {1, "DINHEIRO", 0.50, {}, 0, 0},
        {2, "CARTAO DE DEBITO", 0.15, {}, 0, 0},
        {3, "CARTAO DE CREDITO 3X", 0.10, {30, 60, 90}, 4.99, 0},
        {4, "BOLETO 30 DIAS", 0.07, {30}, 0, 250},
        {5, "PIX", 0.15, {}, 0, 0},
        {6, "CONVENIO EMPRESA", 0.03, {30}, 0, 0},
    };
    return p;
}

// Zero-pads to the width, e.g. pad(42, 5) is "00042"; longer numbers keep all their digits.
std::string pad(int64_t v, int width)
{
    char b[32];
    std::snprintf(b, sizeof b, "%0*lld", width, (long long)v);
    return b;
}

// Nine random digits followed by two check digits. Each check digit weighs the digits before it
// from pos + 1 down to 2, takes the sum times 10 modulo 11, and turns 10 into 0: for 123456789 the
// first sum is 210, and 2100 mod 11 is 10, so the digit is 0.
std::string cpfDigits(Rng& r)
{
    int d[11];
    for (int k = 0; k < 9; ++k) d[k] = r.below(10);
    for (int pos = 9; pos < 11; ++pos) {
        int sum = 0;
        for (int k = 0; k < pos; ++k) sum += d[k] * (pos + 1 - k);
        int rest = (sum * 10) % 11;
        d[pos] = rest == 10 ? 0 : rest;
    }
    std::string s;
    for (int k : d) s += char('0' + k);
    return s;
}

// The voucher id followed by the company padded to three digits, e.g. voucher 57 of company 2
// gives "57002".
std::string barcode(int id, int company) { return std::to_string(id) + pad(company, 3); }

} // namespace

// Each count at factor 1 is scaled and rounded, then raised to its floor so tiny factors still
// give usable data: 1000000 at factor 0.0001 rounds to 100 and becomes 120.
Counts countsFor(double f)
{
    auto n = [f](double full, int least) { return std::max(least, int(std::lround(full * f))); };
    return {n(200000, 60), n(300000, 60), n(1000000, 120), n(2000, 9), n(50000, 20), n(15000, 8), n(5000, 5),
            n(8000, 5), n(8000, 5), n(100000, 20), n(30000, 10)};
}

// Drops whole lines that start with "--", then splits only where a semicolon ends a line, so a
// statement must end its last line with ";". A final ";" with no newline after it is chopped, and
// empty pieces are skipped.
void runScript(db::Connection& conn, const QString& script)
{
    QStringList lines;
    for (const QString& l : script.split(QLatin1Char('\n')))
        if (!l.trimmed().startsWith(QLatin1String("--"))) lines << l;
    const QString text = lines.join(QLatin1Char('\n'));
    for (const QString& st : text.split(QStringLiteral(";\n")))
        if (!st.trimmed().isEmpty()) conn.exec(st.trimmed().endsWith(';') ? st.trimmed().chopped(1) : st.trimmed());
}

namespace {
// Whether the database has the name search index (the tables a branch starts with do not).
bool hasNameIndex(db::Connection& conn)
{
    return conn.scalar(QStringLiteral("select count(*) from information_schema.tables where table_schema = database() "
                                      "and table_name = 'palavra_trigrama'"))
               .toInt() > 0;
}
} // namespace

// Records each trigger's CREATE statement, then drops it, so the rows loaded fire nothing. The
// list is read ordered by table, timing, event and action order, so recreating the triggers in
// that order keeps their firing order on each table. Afterwards the name search tables, where
// present, are filled once by the script, and the triggers come back.
void loadWithoutTriggers(db::Connection& conn, const std::function<void()>& load)
{
    QStringList creates, names;
    auto rs = conn.select(QStringLiteral("select trigger_name from information_schema.triggers where trigger_schema = "
                                         "database() order by event_object_table, action_timing, event_manipulation, "
                                         "action_order"));
    while (rs->next()) names << rs->value(0).toString();
    for (const QString& n : names) {
        auto c = conn.select(QStringLiteral("SHOW CREATE TRIGGER `%1`").arg(n));
        // The third column of SHOW CREATE TRIGGER holds the statement.
        if (c->next()) creates << c->value(2).toString();
        conn.exec(QStringLiteral("DROP TRIGGER `%1`").arg(n));
    }
    load();
    // The index rows repeat (a word twice in a name): duplicates must be
    // seen, which a session loading without unique checks would not do.
    conn.exec(QStringLiteral("SET SESSION unique_checks = 1"));
    if (hasNameIndex(conn)) {
        QFile fill(QStringLiteral(CLINICA_SOURCE_DIR "/db/indice-nomes.sql"));
        if (!fill.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read db/indice-nomes.sql");
        runScript(conn, QString::fromUtf8(fill.readAll()));
    }
    for (const QString& c : creates) conn.exec(c);
}

// Adds the clients of schema FROM to this database COPIES times. Copy k shifts every id by k times
// the source's highest id, so with top 200000 copy 1 takes 200001 to 400000; copy 0 keeps the
// source ids. The card gets "-k" appended so copies differ.
void multiplyClients(db::Connection& conn, const QString& from, int copies)
{
    loadWithoutTriggers(conn, [&] {
        // The highest id is read from the source schema, not from the table being filled.
        const qint64 top = conn.scalar(QStringLiteral("select max(id) from `%1`.cliente").arg(from)).toLongLong();
        for (int k = 0; k < copies; ++k)
            conn.exec(QStringLiteral("insert into cliente (id, empresa, nome, cpf, dtnasc, sexo, senha, telefone, carteira, "
                                     "dthcadastro, excluido) select id + %1, empresa, nome, cpf, dtnasc, sexo, senha, "
                                     "telefone, concat(carteira, '-', %2), dthcadastro, excluido from `%3`.cliente")
                          .arg(top * k).arg(k).arg(from));
        conn.exec(QStringLiteral("ANALYZE TABLE cliente"));
    });
    // Statistics for the name search tables after loadWithoutTriggers has refilled them.
    conn.exec(QStringLiteral("ANALYZE TABLE cliente_palavra, palavra_trigrama"));
}

LoadReport build(db::Connection& conn, const QString& schemaSql, const QString& workDir, double factor)
{
    QElapsedTimer clock;
    clock.start();
    LoadReport rep;
    const Counts n = countsFor(factor);
    rep.counts = n;
    QDir().mkpath(workDir);
    // A fixed seed: every draw below comes from r in source order, so adding, removing or moving
    // one draw changes every row after it.
    Rng r(20261213);

    // The data ends now (seconds on the server's clock) and goes back five years.
    const Secs now = conn.scalar(QStringLiteral("select unix_timestamp(now()) + timestampdiff(second, utc_timestamp(), now())"))
                         .toLongLong();
    // today is midnight of the current day; start is five 365-day years earlier, leap days not
    // counted.
    const Secs today = now - now % Day;
    const Secs start = today - 5 * 365 * Day;
    const Secs span = now - start;

    std::vector<Tsv*> files;
    // The files are owned through this list until the load deletes them, and they are loaded in
    // the order they are created here.
    auto file = [&](const char* table) { files.push_back(new Tsv(workDir, table)); return files.back(); };

    // ---- companies, users, plans
    Tsv& empresa = *file("empresa");
    const char* companyNames[Companies] = {"MATRIZ CENTRO", "FILIAL NORTE", "FILIAL SUL - LABORATORIO"};
    // Company ids run 1 to 3.
    for (int c = 0; c < Companies; ++c) empresa.i(c + 1).s(companyNames[c]).end();

    Tsv& login = *file("login");
    std::vector<int> usersOf[Companies];
    // 24 users in all: ids 1-10 in company 1, 11-18 in company 2, 19-24 in company 3. Each
    // company's first user holds its open period and the deletions.
    const int usersPer[Companies] = {10, 8, 6};
    int userId = 0;
    for (int c = 0; c < Companies; ++c)
        for (int k = 0; k < usersPer[c]; ++k) {
            ++userId;
            usersOf[c].push_back(userId);
            // This loop makes no random draws: names come from the user id, and only the user
            // whose id is BenchUser gets the bench login and a hash of its password.
            const bool bench = userId == BenchUser;
            const Name& fn = FirstNames[(userId * 7) % std::size(FirstNames)];
            std::string nome = bench ? std::string("OPERADOR DE BANCADA") : std::string(fn.text) + " " + Surnames[userId % 20].text;
            std::string log = bench ? std::string(BenchLogin) : "atendente" + std::to_string(userId);
            // upper-case MD5 of the password, as the login window compares it
            std::string senha = bench ? QCryptographicHash::hash(BenchPassword, QCryptographicHash::Md5).toHex().toUpper().toStdString()
                                       : std::string("81DC9BDB52D04DC20036DBD8313ED055");
            login.i(userId).i(c + 1).s(nome).s(log).s(log + "@clinica.com.br").s(senha).end();
        }

    Tsv& planopag = *file("planopag");
    Tsv& pplanopag = *file("pplanopag");
    // Instalment ids per company count from 1 across the plans in order: plan 3 takes 1, 2 and 3,
    // plan 4 takes 4, plan 6 takes 5; k restarts for each company.
    int instalmentId[Companies][8][4] = {};
    for (int c = 0; c < Companies; ++c) {
        int k = 0;
        for (const Plan& p : plans()) {
            planopag.i(p.id).i(c + 1).s(p.name);
            // std::to_string writes the percentage with six decimals, e.g. 4.990000; the fixed
            // surcharge goes through money, 250 as 2.50.
            planopag.s(std::to_string(p.pct)).money(p.fixed).end();
            for (size_t j = 0; j < p.intervals.size(); ++j) {
                instalmentId[c][p.id][j] = ++k;
                pplanopag.i(k).i(p.id).i(c + 1).i(p.intervals[j]).end();
            }
        }
    }
    Tsv& atualiza = *file("atualiza");
    for (int c = 0; c < Companies; ++c)
        atualiza.i(c + 1).s("1.0.3.1").s("Clinica-1.0.3.1.exe").s("https://atualiza.invalid/Clinica-1.0.3.1.exe")
            .s("<p>Versao atual.</p>").end();

    // ---- specialities, examinations, services
    Tsv& especialidade = *file("especialidade");
    Tsv& exame = *file("exame");
    Tsv& servico = *file("servico");
    std::vector<int> servicesOf[Companies];
    for (int c = 0; c < Companies; ++c) {
        // Speciality and examination ids restart at 1 in each company.
        for (size_t k = 0; k < std::size(Consultations); ++k)
            especialidade.i(int(k) + 1).i(c + 1).s(Consultations[k]).s(std::string("CONSULTAS DE ") + Consultations[k])
                .s(std::string(Consultations[k]) + " MEDICO ESPECIALISTA").end();
        for (size_t k = 0; k < std::size(Exams); ++k)
            exame.i(int(k) + 1).i(c + 1).s(Exams[k]).s(std::string(Exams[k]) + " EXAME").end();
        // about 70 services per company: the consultations and the examinations
        int k = 0;
        // Service ids are company index times 100 plus a sequence: 25 consultations and 45
        // examinations give 1-70, 101-170 and 201-270, which stay apart while the two lists
        // together stay under 100.
        for (size_t e = 0; e < std::size(Consultations); ++e) {
            const int id = c * 100 + ++k;
            servicesOf[c].push_back(id);
            // Consultations reference their speciality and leave the examination null; examination
            // services do the reverse.
            servico.i(id).i(c + 1).s(pad(10101000 + int(e) * 12, 8)).s(std::string("CONSULTA ") + Consultations[e])
                .i(int(e) + 1).null().end();
        }
        for (size_t e = 0; e < std::size(Exams); ++e) {
            const int id = c * 100 + ++k;
            servicesOf[c].push_back(id);
            servico.i(id).i(c + 1).s(pad(40301000 + int(e) * 7, 8)).s(Exams[e]).null().i(int(e) + 1).end();
        }
    }
    // The service a medical case is billed with.
    servico.i(1154).i(1).s("10102019").s("DIARIA CLINICA MEDICA").i(13).null().end();
    servicesOf[0].push_back(1154);

    // ---- partners: a few busy ones (the laboratory, the hospital, the clinic)
    std::vector<Partner> partners;
    const char* partnerNames[] = {"LABORATORIO SAO LUCAS", "HOSPITAL SANTA MARIA", "CENTRO DE IMAGEM DIAGNOSE",
                                  "CLINICA VIDA E SAUDE", "POLICLINICA POPULAR", "CLINICA DO CORACAO",
                                  "INSTITUTO DE OLHOS", "CLINICA ORTOPEDICA SANTA CLARA", "LABORATORIO BIOVIDA",
                                  "CLINICA DA MULHER", "CENTRO MEDICO ALVORADA", "CLINICA NEUROVIDA",
                                  "ODONTO SORRISO", "FISIO CENTER", "CLINICA INFANTIL PEQUENO PRINCIPE",
                                  "UROCLINICA", "DERMACLIN", "CLINICA ENDOCRINO", "GASTROCENTER",
                                  "CLINICA SAO RAFAEL"};
    const double partnerWeight[] = {20, 15, 12, 4, 6, 3, 3, 2.5, 5, 3, 2, 1.5, 1, 1.5, 2, 1, 1, 0.7, 1.2, 8};
    const int partnerDoctors[] = {150, 200, 120, 25, 40, 18, 12, 22, 8, 15, 30, 10, 14, 9, 16, 7, 6, 5, 11, 60};
    for (int k = 0; k < 20; ++k) {
        Partner p;
        // Partners get ids 1 to 19, and the last one 71; it is the clinic the case tables use.
        p.id = k == 19 ? 71 : k + 1;
        p.weight = partnerWeight[k];
        // Scales by min(1, 4 times the square root of the factor), so every factor of 1/16 and
        // above keeps the full count; at 0.01 the multiplier is 0.4 and 150 physicians become 60.
        p.physicians = std::max(1, int(std::lround(partnerDoctors[k] * std::min(1.0, std::sqrt(factor) * 4))));
        const bool busy = k < 3 || k == 19;
        // The first three partners and 71 work in every company; the others in company k % 3, plus
        // each other company with chance 0.35. The draw happens only when the first two tests
        // fail.
        for (int c = 0; c < Companies; ++c) p.companies[c] = busy || c == k % 3 || r.chance(0.35);
        partners.push_back(p);
    }
    Tsv& parceiro = *file("parceiro");
    Tsv& pmedico = *file("pmedico");
    Tsv& pendereco = *file("pendereco");
    Tsv& pservico = *file("pservico");
    int doctorId = 0, addressId = 0, priceId = 0;
    // prices[company][partnerIndex][doctorSlot] -> services offered (0 is the partner itself)
    std::vector<std::vector<std::vector<std::vector<Price>>>> prices(Companies);
    for (int c = 0; c < Companies; ++c) prices[c].resize(partners.size());
    for (size_t pi = 0; pi < partners.size(); ++pi) {
        Partner& p = partners[pi];
        parceiro.i(p.id).s(partnerNames[pi]).s("(86) 3" + pad(200 + int(pi), 3) + "-" + pad(1000 + int(pi) * 37, 4))
            .s(pi % 3 == 0 ? "SEG A SEX 07H AS 17H" : pi % 3 == 1 ? "SEG A SAB, COM HORA MARCADA" : "ORDEM DE CHEGADA")
            .s(Consultations[pi % std::size(Consultations)]).end();
        // Physician ids are global and sequential, so each partner's are contiguous.
        for (int d = 0; d < p.physicians; ++d) {
            ++doctorId;
            p.doctorIds.push_back(doctorId);
            const Name& fn = FirstNames[r.below(int(std::size(FirstNames)))];
            std::string nome = std::string(fn.sex == 'F' ? "DRA. " : "DR. ") + fn.text + " "
                               + Surnames[r.below(int(std::size(Surnames)))].text;
            pmedico.i(doctorId).i(p.id).s(nome);
            if (r.chance(0.15)) pmedico.null(); else pmedico.s(Consultations[r.below(int(std::size(Consultations)))]);
            pmedico.end();
        }
        for (int c = 0; c < Companies; ++c) {
            if (!p.companies[c]) continue;
            // Only companies the partner works in get addresses; the first three partners get two
            // each, and the first is the one recorded for slots and orders.
            const City& city = Cities[(pi + c) % std::size(Cities)];
            for (int a = 0; a < (pi < 3 ? 2 : 1); ++a) {
                ++addressId;
                if (a == 0) p.address[c] = addressId;
                pendereco.i(addressId).i(p.id).i(c + 1).s(Streets[(pi + a) % std::size(Streets)])
                    .s(std::to_string(100 + int(pi) * 10 + a)).s(Districts[(pi + c) % std::size(Districts)]).s(city.name)
                    .s(city.uf).s("64000" + pad(int(pi) * 10 + c, 3)).s(a == 0 ? "PROXIMO A PRACA" : "ANEXO").end();
            }
            auto& offers = prices[c][pi];
            // Slot 0 holds the partner's own prices, slot d those of physician d - 1.
            offers.resize(p.physicians + 1);
            const std::vector<int>& svc = servicesOf[c];
            for (int d = 0; d <= p.physicians; ++d) {
                // the partner itself sells examinations; each physician a few services
                const int count = d == 0 ? std::min<int>(int(svc.size()), 8 + r.below(12)) : 2 + r.below(5);
                for (int s = 0; s < count; ++s) {
                    const int service = svc[r.below(int(svc.size()))];
                    // 30.00 to 429.00 plus 0, 25, 50 or 75 cents: draws 70 and 2 give 10050, i.e.
                    // 100.50. The commission is 10 to 29 % truncated, 15 % of 10050 giving 1507.
                    const int64_t valor = (30 + r.below(400)) * 100 + r.below(4) * 25;
                    const int64_t comissao = valor * (10 + r.below(20)) / 100;
                    // About 8 % of prices are written with status 0 and kept out of the offers, so
                    // vouchers never use them.
                    const bool active = !r.chance(0.08);
                    ++priceId;
                    pservico.i(priceId).i(p.id).i(service).i(d == 0 ? 0 : p.doctorIds[d - 1]).money(valor)
                        .money(comissao).i(active ? 1 : 0).end();
                    if (active) offers[d].push_back({service, valor, comissao});
                }
            }
        }
    }
    // The clinic's daily rate of 350.00 with 50.00 commission goes both to the price file and to
    // its slot 0 in company 1.
    if (partners.back().companies[0]) {  // the clinic sells its daily rate in company 1
        ++priceId;
        pservico.i(priceId).i(71).i(1154).i(0).money(35000).money(5000).i(1).end();
        prices[0][partners.size() - 1][0].push_back({1154, 35000, 5000});
    }

    // ---- clients, registered over six years, most in company 1
    Tsv& cliente = *file("cliente");
    Tsv& cendereco = *file("cendereco");
    std::vector<double> fw, sw;
    for (const Name& x : FirstNames) fw.push_back(x.weight);
    for (const Name& x : Surnames) sw.push_back(x.weight);
    const Weighted firstPick(fw), surnamePick(sw);
    const Weighted companyPick({CompanyShare[0], CompanyShare[1], CompanyShare[2]});
    struct ClientRef { int id; int company; std::string card; };
    std::vector<ClientRef> clients;
    clients.reserve(n.clients);
    // Client and client-address ids count from 1 in each company.
    int clientSeq[Companies] = {}, caddrSeq[Companies] = {};
    // Clients are registered from one year before the vouchers begin, six years in all.
    const Secs clientStart = start - 365 * Day;
    for (int k = 0; k < n.clients; ++k) {
        const int c = companyPick.pick(r);
        const int id = ++clientSeq[c];
        const Name& first = FirstNames[firstPick.pick(r)];
        std::string nome = first.text;
        // A second first name is kept only when of the same sex and different; otherwise it is
        // dropped, though its draws are still used up.
        if (r.chance(0.15)) {
            const Name& second = FirstNames[firstPick.pick(r)];
            if (second.sex == first.sex && std::string(second.text) != first.text) nome += std::string(" ") + second.text;
        }
        if (r.chance(0.25)) nome += std::string(" ") + Particles[r.below(int(std::size(Particles)))];
        nome += std::string(" ") + Surnames[surnamePick.pick(r)].text;
        if (r.chance(0.7)) nome += std::string(" ") + Surnames[surnamePick.pick(r)].text;
        // Client k registers inside the k-th equal slice of the six years, so times ascend with k;
        // at 200000 clients a slice is about 946 seconds.
        const Secs reg = clientStart + Secs(double(now - clientStart) * (k + r.unit()) / n.clients);
        // The 0-based company index, the id in seven digits and four random digits: index 1, id
        // 42, draw 7 give "100000420007".
        std::string card = std::to_string(c) + pad(id, 7) + pad(r.below(10000), 4);
        clients.push_back({id, c + 1, card});
        const Secs birth = today - Secs(r.between(1, 92)) * 365 * Day - r.below(365) * Day;
        // About 1 % of clients are deleted; they record the company, its first user and a time 30
        // days after registration, the others three nulls.
        const bool deleted = r.chance(0.01);
        cliente.i(id).i(c + 1).s(nome);
        if (r.chance(0.85)) cliente.s(cpfDigits(r)); else cliente.null();
        cliente.d(birth).s(first.sex == 'F' ? "F" : "M");
        if (r.chance(0.4)) cliente.s("cliente" + std::to_string(c + 1) + "." + std::to_string(id) + "@email.com.br");
        else cliente.null();
        // The columns follow the order of the cliente entry in the load's column map, with fixed
        // values for the columns between card and registration time.
        cliente.s("E10ADC3949BA59ABBE56E057F20F883E").s("(86) 9" + pad(r.below(10000), 4) + "-" + pad(r.below(10000), 4))
            .s(card).i(0).null().null().null().null().t(reg).i(deleted ? 1 : 0);
        if (deleted) cliente.i(c + 1).i(usersOf[c][0]).t(reg + 30 * Day); else cliente.null().null().null();
        if (r.chance(0.3)) cliente.s("7" + pad(r.next() % 100000000000000ull, 14)); else cliente.null();
        if (r.chance(0.6)) cliente.s(std::string(FirstNames[firstPick.pick(r)].text) + " " + Surnames[surnamePick.pick(r)].text);
        else cliente.null();
        cliente.end();
        // The condition draws anew on each pass: the first pass always runs, a second runs with
        // chance 0.1, and a third never, so a client has one or two addresses.
        for (int a = 0; a < (r.chance(0.1) ? 2 : 1); ++a) {
            const City& city = Cities[r.below(3) == 0 ? r.below(int(std::size(Cities))) : 0];
            cendereco.i(++caddrSeq[c]).i(c + 1).i(id).i(0).s("64" + pad(r.below(1000000), 6))
                .s(Streets[r.below(int(std::size(Streets)))]).s(std::to_string(1 + r.below(3000)));
            if (r.chance(0.3)) cendereco.s("CASA " + std::to_string(1 + r.below(20))); else cendereco.null();
            cendereco.s(Districts[r.below(int(std::size(Districts)))]).s(city.name).s(city.uf).null().end();
        }
    }
    // A few clients come back again and again.
    const int frequent = std::max(1, n.clients / 50);

    // ---- cash periods: each company's timeline cut into periods, one user each;
    // the last one of each company is still open (the bench user's in company 1).
    Tsv& caixas = *file("caixas");
    std::vector<Period> periods[Companies];
    for (int c = 0; c < Companies; ++c) {
        // At least three periods per company, so a closed period always precedes the open one.
        const int count = std::max(3, int(std::lround(n.periods * CompanyShare[c])));
        for (int k = 0; k < count; ++k) {
            const bool last = k == count - 1;
            Period p;
            p.id = k + 1;
            // Closed periods cut start to now into equal parts; the last opens at 07:00 yesterday
            // and has no close.
            p.open = last ? today - Day + 7 * 3600 : start + span * k / count;
            p.close = last ? 0 : start + span * (k + 1) / count;
            // The open period goes to the company's first user; the others rotate over the rest,
            // so company 1 uses users 2 to 10 in turn.
            p.user = last ? usersOf[c][0] : usersOf[c][1 + k % (usersOf[c].size() - 1)];
            periods[c].push_back(p);
            // A closed period's row shows its close one minute before the next period opens, with
            // status 1.
            caixas.i(p.id).i(c + 1).i(p.user).t(p.open);
            if (last) caixas.null().i(0).null();
            else caixas.t(p.close - 60).i(1).s("FECHAMENTO SEM DIVERGENCIA");
            caixas.end();
        }
        // the period before the open one ended when the open one began
        periods[c][count - 2].close = periods[c][count - 1].open;
    }

    // ---- vouchers in time order, with items, slots and payments
    Tsv& atendimento = *file("atendimento");
    // Item n of each voucher goes to the n-th file; all three load into iatendimento and their
    // rows add up in the report's item count.
    Tsv* itemFile[3] = {file("iatendimento_1"), file("iatendimento_2"), file("iatendimento_3")};
    Tsv& agenda = *file("agenda");
    Tsv& fluxocaixa = *file("fluxocaixa");
    Tsv& receber = *file("receber");
    std::vector<double> pw;
    for (const Partner& p : partners) pw.push_back(p.weight);
    std::vector<Weighted> partnerPick;
    for (int c = 0; c < Companies; ++c) {
        std::vector<double> w;
        for (size_t pi = 0; pi < partners.size(); ++pi)
            w.push_back(partners[pi].companies[c] && !prices[c][pi].empty() ? pw[pi] : 0.0);
        partnerPick.emplace_back(w);
    }
    std::vector<double> planShare;
    for (const Plan& p : plans()) planShare.push_back(p.share);
    const Weighted planPick(planShare);
    int voucherSeq[Companies] = {}, flowSeq[Companies] = {}, recSeq[Companies] = {};
    // Each company's current period; it only moves forward because vouchers come in time order.
    size_t periodAt[Companies] = {};
    int slotId = 0;
    std::vector<std::string> barcodesOf[Companies];
    // opening balances, written as each period is reached
    auto openPeriod = [&](int c, const Period& p) {
        fluxocaixa.i(++flowSeq[c]).i(c + 1).i(1).i(p.id).t(p.open).s("CX-" + std::to_string(p.id)).s("SALDO INICIAL")
            .s("C").money(5000 + r.below(20) * 1000).i(1).end();
    };
    // The first period of each company opens before any voucher is written.
    for (int c = 0; c < Companies; ++c) openPeriod(c, periods[c][0]);
    // Vouchers booked for the slots the free-slot lists must skip: about one item in eight.
    const double bookShare = 0.13;
    for (int k = 0; k < n.vouchers; ++k) {
        // Voucher k falls in the k-th equal slice of the five years, so times ascend with k.
        const Secs when = start + Secs(double(span) * (k + r.unit()) / n.vouchers);
        const int c = companyPick.pick(r);
        // Every period opened by this voucher's time gets its opening balance first; one time in
        // ten a withdrawal of 100.00 to 590.00 is booked on the period before, two minutes before
        // the new one opens.
        while (periodAt[c] + 1 < periods[c].size() && periods[c][periodAt[c] + 1].open <= when) {
            ++periodAt[c];
            const Period& p = periods[c][periodAt[c]];
            openPeriod(c, p);
            if (r.chance(0.1))   // a withdrawal now and then
                fluxocaixa.i(++flowSeq[c]).i(c + 1).i(1).i(periods[c][periodAt[c] - 1].id).t(p.open - 120)
                    .s("SANGRIA").s("RECOLHIMENTO").s("D").money(10000 + r.below(50) * 1000).i(0).end();
        }
        const Period& period = periods[c][periodAt[c]];
        const int id = ++voucherSeq[c];
        const std::string code = barcode(id, c + 1);
        barcodesOf[c].push_back(code);
        const ClientRef& cl = r.chance(0.2) ? clients[r.below(frequent)] : clients[r.below(int(clients.size()))];
        const int pi = partnerPick[c].pick(r);
        const Partner& p = partners[pi];
        const auto& offer = prices[c][pi];
        // physician: one with prices, or the partner itself
        int slot = 0;
        // Up to six tries for a slot with prices, a fifth of them the partner itself; then slot 0,
        // then the first slot that has any.
        for (int tries = 0; tries < 6; ++tries) {
            const int cand = r.chance(0.2) ? 0 : r.below(int(offer.size()));
            if (!offer[cand].empty()) { slot = cand; break; }
        }
        if (offer[slot].empty()) slot = 0;
        if (offer[slot].empty())
            for (size_t d = 0; d < offer.size(); ++d) if (!offer[d].empty()) { slot = int(d); break; }
        const int doctor = slot == 0 ? 0 : p.doctorIds[slot - 1];
        // 60 % of vouchers have one item, 30 % two (0.4 times 0.75) and 10 % three.
        const int itemCount = r.chance(0.6) ? 1 : r.chance(0.75) ? 2 : 3;
        int64_t valor = 0, comissao = 0;
        for (int it = 1; it <= itemCount; ++it) {
            const Price& pr = offer[slot][r.below(int(offer[slot].size()))];
            int agendaId = 0;
            // About 13 % of items book a slot within ten days of the voucher, on a quarter hour
            // from 07:00 to 17:45.
            if (r.chance(bookShare)) {
                agendaId = ++slotId;
                Secs at = when + r.below(10) * Day;
                at = at - at % Day + 7 * 3600 + r.below(44) * 900;
                agenda.i(agendaId).i(p.id).i(doctor).i(0).t(at).i(p.address[c]).i(1).end();
            }
            itemFile[it - 1]->i(it).i(id).i(c + 1).i(c + 1).i(agendaId).i(p.id).i(doctor).i(0).i(pr.service)
                .money(pr.valor).money(pr.comissao).money(pr.valor + pr.comissao).end();
            valor += pr.valor;
            comissao += pr.comissao;
        }
        const bool recent = now - when < 30 * Day;
        // 5 % get status 3. Vouchers of the last 30 days are otherwise 0 in 70 % of cases, else 1;
        // older ones are 1 or 2 evenly.
        const int status = r.chance(0.05) ? 3 : recent ? (r.chance(0.7) ? 0 : 1) : (r.chance(0.5) ? 1 : 2);
        const Plan& plan = plans()[planPick.pick(r)];
        // The percentage of price plus commission, rounded, plus the fixed part: 100.00 on the 3x
        // card adds 4.99, giving a total of 104.99.
        const int64_t surcharge = int64_t(std::llround((valor + comissao) * plan.pct / 100.0)) + plan.fixed;
        const int64_t total = valor + comissao + surcharge;
        atendimento.i(id).i(c + 1).i(c + 1).i(cl.id).i(cl.company).i(0).i(p.id).i(0).money(valor).money(comissao)
            .money(total);
        if (r.chance(0.1)) atendimento.s("PACIENTE EM JEJUM"); else atendimento.null();
        atendimento.i(status).s(code).t(when).i(period.user).end();
        // Plans paid at once go into the current period's cash flow at the voucher's time; the
        // others become receivables.
        if (plan.intervals.empty()) {
            fluxocaixa.i(++flowSeq[c]).i(c + 1).i(1).i(period.id).t(when).s(code).s("FICHA " + code).s("C")
                .money(total).i(0).end();
        } else {
            const int parts = int(plan.intervals.size());
            for (int j = 0; j < parts; ++j) {
                // The first instalment takes the remainder: 10499 cents in three gives 3501, 3499
                // and 3499.
                const int64_t share = total / parts + (j == 0 ? total % parts : 0);
                // Due at the last second of the day intervals[j] days after the voucher's day, and
                // marked received when that is already past.
                const Secs due = when - when % Day + plan.intervals[j] * Day + Day - 1;
                receber.i(++recSeq[c]).i(c + 1).s(code).i(cl.id).i(cl.company).i(0).i(plan.id)
                    .i(instalmentId[c][plan.id][j]).t(when).t(due).money(share).i(due < now ? 1 : 0)
                    .s("FICHA " + code).end();
            }
        }
    }
    // periods begun after the last voucher still have their opening balance
    for (int c = 0; c < Companies; ++c)
        while (periodAt[c] + 1 < periods[c].size()) openPeriod(c, periods[c][++periodAt[c]]);
    // free slots: most ahead of today, some that nobody took
    for (int k = slotId; k < n.slotCount; ++k) {
        const int c = companyPick.pick(r);
        const int pi = partnerPick[c].pick(r);
        const Partner& p = partners[pi];
        // 0 is the partner itself, any other value a physician.
        const int d = r.below(int(p.doctorIds.size()) + 1);
        Secs at = r.chance(0.7) ? today + (1 + r.below(90)) * Day : start + Secs(r.unit() * span);
        at = at - at % Day + 7 * 3600 + r.below(44) * 900;
        agenda.i(++slotId).i(p.id).i(d == 0 ? 0 : p.doctorIds[d - 1]).i(0).t(at).i(p.address[c]).i(1).end();
    }
    rep.slotsWritten = slotId;

    // ---- orders placed by the central system, most already finalized
    Tsv& pedido = *file("pedido");
    // Orders come from the central system, so every row's empresa is 1 and the company goes in the
    // next column; ids run across all companies.
    for (int k = 0; k < n.orders; ++k) {
        const Secs when = start + Secs(double(span) * (k + r.unit()) / n.orders);
        const int c = companyPick.pick(r);
        const ClientRef& cl = clients[r.below(int(clients.size()))];
        const int pi = partnerPick[c].pick(r);
        const Partner& p = partners[pi];
        const auto& offer = prices[c][pi];
        int svc = 0;
        // The service comes from the first slot with prices, normally the partner's own; it stays
        // 0 when none has any.
        for (const auto& o : offer) if (!o.empty()) { svc = o[r.below(int(o.size()))].service; break; }
        // Half the orders of the last 20 days are still open, and 0.5 % of older ones.
        const bool open = now - when < 20 * Day ? r.chance(0.5) : r.chance(0.005);
        const Secs at = when + (1 + r.below(7)) * Day;
        pedido.i(k + 1).i(1).i(c + 1).i(cl.id).i(cl.company).i(r.between(1, std::max(1, slotId))).i(p.id).i(svc)
            .i(p.address[c]).t(at - at % Day + 8 * 3600).s(r.chance(0.3) ? "TRAZER EXAMES ANTERIORES" : "").t(when)
            .i(open ? 0 : 1);
        // Open orders leave the payment columns null; finalized ones carry a token built from a
        // voucher barcode of the same company, its first user, an amount of 50.00 to 349.00 and
        // that barcode.
        if (open) pedido.null().null().null().null().null();
        else {
            const std::string code = barcodesOf[c].empty() ? std::string("0") : barcodesOf[c][r.below(int(barcodesOf[c].size()))];
            pedido.s("TK-" + code).i(usersOf[c][0]).i(c + 1).money(5000 + r.below(300) * 100).s(code);
        }
        pedido.end();
    }

    // ---- clinic cases (partner 71) with their items
    Tsv& climed = *file("climed");
    Tsv& iclimed = *file("iclimed");
    Tsv& clicir = *file("clicir");
    Tsv& iclicir = *file("iclicir");
    const Partner& clinic = partners.back();
    // Kind 0 is the medical cases, kind 1 the surgical; ids restart in each company for each kind.
    for (int kind = 0; kind < 2; ++kind) {
        const int count = kind == 0 ? n.medCases : n.surgCases;
        int seq[Companies] = {};
        for (int k = 0; k < count; ++k) {
            const Secs when = start + Secs(double(span) * (k + r.unit()) / count);
            const int c = companyPick.pick(r);
            const int id = ++seq[c];
            const ClientRef& cl = clients[r.below(int(clients.size()))];
            const int items = kind == 0 ? r.between(3, 6) : r.between(2, 5);
            int64_t total = 0;
            const int doctor = clinic.doctorIds[r.below(int(clinic.doctorIds.size()))];
            for (int it = 1; it <= items; ++it) {
                const int64_t v = (50 + r.below(900)) * 100;
                total += v;
                Tsv& f = kind == 0 ? iclimed : iclicir;
                const int tipo = kind == 0 ? r.below(5) : r.below(6);
                // Item type 1 names a medicine, every other type "PROCEDIMENTO"; only medical
                // items add service 1154, matching iclimed's column list, which has servico, where
                // iclicir's has none.
                f.i(it).i(id).i(c + 1).i(tipo).s(tipo == 1 ? Medicines[r.below(int(std::size(Medicines)))] : "PROCEDIMENTO")
                    .i(71).i(doctor);
                if (kind == 0) f.i(1154);
                f.money(v).end();
            }
            Tsv& f = kind == 0 ? climed : clicir;
            // Cases older than ten days, and half of the others, point at a random voucher barcode
            // of their company; the rest get an empty string, not NULL.
            const bool billed = now - when > 10 * Day || r.chance(0.5);
            f.i(id).i(c + 1).i(71).i(cl.id).i(cl.company).i(r.below(2)).t(when).t(when + r.between(1, 6) * Day)
                .money(total);
            if (billed && !barcodesOf[c].empty()) f.s(barcodesOf[c][r.below(int(barcodesOf[c].size()))]); else f.s("");
            f.s(r.chance(0.3) ? "PACIENTE ESTAVEL" : "").i(71).i(doctor);
            // Only surgical cases carry a service, as clicir's column list expects.
            if (kind == 1) f.i(servicesOf[c][r.below(int(servicesOf[c].size()))]);
            f.end();
        }
    }

    // ---- hospitalization sheets and prescriptions
    Tsv& finternamento = *file("finternamento");
    // Sheet ids run 1 to n across companies, with fixed texts and the company's first user as
    // author.
    for (int k = 0; k < n.sheets; ++k) {
        const Secs when = start + Secs(double(span) * (k + r.unit()) / n.sheets);
        const int c = companyPick.pick(r);
        const Name& fn = FirstNames[firstPick.pick(r)];
        finternamento.i(k + 1).i(c + 1).s(std::string(fn.text) + " " + Surnames[surnamePick.pick(r)].text).s("SUS")
            .d(today - Secs(r.between(1, 90)) * 365 * Day).s(cpfDigits(r)).s("AUTONOMO").s(pad(k + 1, 6))
            .s("(86) 9" + pad(r.below(10000), 4) + "-0000").s(fn.sex == 'F' ? "F" : "M").s("SOLTEIRO(A)")
            .s(Streets[r.below(int(std::size(Streets)))]).s(Districts[r.below(int(std::size(Districts)))]).s("TERESINA")
            .s("64000000").s("RESPONSAVEL").s("MESMO ENDERECO").s("(86) 99999-0000").t(when).t(when + 3 * Day)
            .s("DR. PLANTONISTA").s("DR. PLANTONISTA").s("A ESCLARECER").s("").s("").i(c + 1).i(usersOf[c][0]).t(when)
            .null().null().null().null().end();
    }
    Tsv& pmedica = *file("pmedica");
    Tsv& itpmedica = *file("itpmedica");
    for (int k = 0; k < n.prescriptions; ++k) {
        const Secs when = start + Secs(double(span) * (k + r.unit()) / n.prescriptions);
        const int c = companyPick.pick(r);
        pmedica.i(k + 1).i(c + 1).s(std::string(FirstNames[firstPick.pick(r)].text) + " " + Surnames[surnamePick.pick(r)].text)
            .s("SUS").s(pad(k + 1, 6)).s("LEITO " + std::to_string(1 + r.below(30))).t(when).i(c + 1).i(usersOf[c][0])
            .t(when).null().null().null().end();
        // Three to six lines, six hours apart.
        const int lines = r.between(3, 6);
        for (int l = 1; l <= lines; ++l)
            itpmedica.i(l).i(c + 1).i(k + 1).t(when + l * 6 * 3600)
                .s(std::string(Medicines[r.below(int(std::size(Medicines)))]) + " 1 AMPOLA EV DE 8/8H").i(c + 1)
                .i(usersOf[c][0]).t(when).null().null().null().end();
    }

    // ---- pharmacy
    Tsv& medicamento = *file("medicamento");
    const int medsPer = 100;
    // 100 medicines per company: the names cycle through the list, the dose rising every 16, so
    // 1-16 are 50MG and 17-32 are 100MG.
    for (int c = 0; c < Companies; ++c)
        for (int m = 1; m <= medsPer; ++m) {
            const int64_t custo = (1 + r.below(80)) * 100;
            medicamento.i(m).i(c + 1)
                .s(std::string(Medicines[(m - 1) % std::size(Medicines)]) + " " + std::to_string(50 * (1 + (m - 1) / 16)) + "MG")
                .s(m % 3 == 0 ? "AMPOLA" : "COMPRIMIDO").s("L" + pad(m * 13 % 10000, 5)).d(today + r.between(30, 700) * Day)
                .money(custo).money(custo * 2).s(std::to_string(r.between(0, 5000))).end();
        }
    Tsv& smedicamento = *file("smedicamento");
    // Medicine ids 1 to medsPer, the range the pharmacy loop wrote.
    for (int k = 0; k < n.dispensings; ++k) {
        const Secs when = start + Secs(double(span) * (k + r.unit()) / n.dispensings);
        const int c = companyPick.pick(r);
        const ClientRef& cl = clients[r.below(int(clients.size()))];
        const int64_t custo = (1 + r.below(80)) * 100;
        smedicamento.i(k + 1).i(c + 1).i(cl.id).i(cl.company).i(1 + r.below(medsPer)).s(std::to_string(r.between(1, 10)))
            .i(c + 1).i(usersOf[c][r.below(int(usersOf[c].size()))]).t(when).s("L00001").d(when + 365 * Day).money(custo)
            .money(custo * 2).end();
    }

    // ---- saved quotes, the recent month's
    Tsv& orcamento = *file("orcamento");
    Tsv& iorcamento = *file("iorcamento");
    int quoteSeq[Companies] = {};
    for (int k = 0; k < n.quotes; ++k) {
        // Quotes are spread over the last 30 days only.
        const Secs when = now - 30 * Day + Secs(30.0 * Day * (k + r.unit()) / n.quotes);
        const int c = companyPick.pick(r);
        const int id = ++quoteSeq[c];
        orcamento.i(id).i(c + 1);
        if (r.chance(0.8)) orcamento.s(clients[r.below(int(clients.size()))].card); else orcamento.null();
        orcamento.s(r.chance(0.3) ? "RETORNA NA SEMANA" : "").i(usersOf[c][r.below(int(usersOf[c].size()))]).t(when).end();
        const int lines = r.between(1, 5);
        for (int l = 1; l <= lines; ++l)
            iorcamento.i(l).i(c + 1).i(id).i(servicesOf[c][r.below(int(servicesOf[c].size()))]).end();
    }

    // Closing flushes the buffered rows before the server reads the files; the clock then restarts
    // to time the load on its own.
    for (Tsv* f : files) f->close();
    rep.generateSeconds = clock.nsecsElapsed() / 1e9;
    clock.restart();

    // ---- the database
    runScript(conn, schemaSql);
    conn.exec(QStringLiteral("SET SESSION unique_checks = 0, foreign_key_checks = 0"));
    // Each list names the columns in the order the rows were written; the three item files share
    // the iatendimento entry.
    const QMap<QString, QString> columns = {
        {"empresa", "id,nome"},
        {"login", "id,empresa,nome,login,email,senha"},
        {"planopag", "id,empresa,nome,acrescimop,acrescimov"},
        {"pplanopag", "id,plano,empresa,intervalo"},
        {"atualiza", "empresa,versao,arquivo,link,novidades"},
        {"especialidade", "id,empresa,nome,descricao,termos"},
        {"exame", "id,empresa,nome,termos"},
        {"servico", "id,empresa,procedimento,descricao,especialidade,exame"},
        {"parceiro", "id,nome,telefone,fatendimento,especialidade"},
        {"pmedico", "id,parceiro,nome,especialidade"},
        {"pendereco", "id,parceiro,empresa,logradouro,numero,bairro,cidade,uf,cep,complemento"},
        {"pservico", "id,parceiro,servico,medico,valor,comissao,status"},
        {"cliente", "id,empresa,nome,cpf,dtnasc,sexo,email,senha,telefone,carteira,tipo,razao,fantasia,ie,cnpj,"
                    "dthcadastro,excluido,empusuexc,usuexc,dthexcluido,cartaosus,filiacaomaterna"},
        {"cendereco", "id,empresa,cliente,tipo,cep,logradouro,numero,complemento,bairro,cidade,uf,destinatario"},
        {"caixas", "id,empresa,usuario,dthabertura,dthfechamento,status,observacao"},
        {"atendimento", "id,empresa,empatendimento,cliente,empcliente,agenda,parceiro,servico,valor,comissao,total,"
                        "observacao,status,codbarras,dthcadastro,usucad"},
        {"iatendimento", "id,atendimento,empresa,empatendimento,agenda,parceiro,medico,medico2,servico,valor,"
                         "comissao,total"},
        {"agenda", "id,parceiro,medico,medico2,dthinicial,endereco,status"},
        {"fluxocaixa", "id,empresa,tpcaixa,caixa,dthlanc,lancamento,historico,tipo,valor,tiplanc"},
        {"receber", "id,empresa,lancamento,cliente,empcliente,tipo,plano,parcela,dtlanc,dtvenc,valor,recebido,historico"},
        {"pedido", "id,empresa,emppedido,cliente,empcliente,agenda,parceiro,servico,endereco,dthinicial,observacao,"
                   "dthcadastro,status,token,payerid,idtransacao,totalpago,codbarras"},
        {"climed", "id,empresa,parceiro,cliente,empcliente,tipo,dtint,dtalta,total,codbarras,observacao,medico,medico2"},
        {"clicir", "id,empresa,parceiro,cliente,empcliente,tipo,dtint,dtalta,total,codbarras,observacao,medico,medico2,"
                   "servico"},
        {"iclimed", "id,climed,empresa,tipo,descricao,medico,medico2,servico,valor"},
        {"iclicir", "id,clicir,empresa,tipo,descricao,medico,medico2,valor"},
        {"finternamento", "id,empresa,nome,categoria,dtnasc,rgcpf,profissao,prontuario,telefone,sexo,estcivil,endereco,"
                          "bairro,cidade,cep,nomeresp,enderecoresp,telefoneresp,dthadmissao,dthalta,medicoadmissao,"
                          "medicoalta,diagprovisorio,diagdefinitivo,histclinica,empcad,usucad,dthcad,empalt,usualt,"
                          "dthalt,cartaosus"},
        {"pmedica", "id,empresa,nome,categoria,prontuario,leito,dthadmissao,empcad,usucad,dthcad,empalt,usualt,dthalt"},
        {"itpmedica", "id,empresa,pmedica,dthmedicacao,prescricao,empcad,usucad,dthcad,empalt,usualt,dthalt"},
        {"medicamento", "id,empresa,nome,unmed,lote,validade,custo,valor,estoque"},
        {"smedicamento", "id,empresa,cliente,empcliente,medicamento,quantidade,empusu,usuario,dthsaida,lote,validade,"
                         "custo,valor"},
        {"orcamento", "id,empresa,carteira,observacao,usuario,dthcad"},
        {"iorcamento", "id,empresa,orcamento,servico"},
    };
    // The big tables get their secondary indexes after their rows: sorting each
    // index once is several times faster than keeping it up to date row by row.
    QMap<QString, QStringList> laterIndexes;
    // Lines of SHOW CREATE TABLE that start with "KEY " or "UNIQUE KEY " are dropped now and kept
    // as "ADD ..." clauses, the index name taken between the first pair of backquotes; the primary
    // key stays.
    for (const char* big : {"cliente", "cendereco", "agenda", "atendimento", "iatendimento", "fluxocaixa", "receber",
                            "pedido", "smedicamento"}) {
        const QString table = QString::fromLatin1(big);
        auto rs = conn.select(QStringLiteral("SHOW CREATE TABLE `%1`").arg(table));
        rs->next();
        for (QString line : rs->value(1).toString().split(QLatin1Char('\n'))) {
            line = line.trimmed();
            if (line.endsWith(QLatin1Char(','))) line.chop(1);
            if (!line.startsWith(QLatin1String("KEY ")) && !line.startsWith(QLatin1String("UNIQUE KEY "))) continue;
            const QString name = line.section(QLatin1Char('`'), 1, 1);
            conn.exec(QStringLiteral("ALTER TABLE `%1` DROP INDEX `%2`").arg(table, name));
            laterIndexes[table] << QStringLiteral("ADD ") + line;
        }
    }
    // LOAD DATA INFILE without LOCAL reads the file on the server's host, so the work directory
    // must be reachable there under the same path.
    loadWithoutTriggers(conn, [&] {
        for (Tsv* f : files) {
            QString table = QString::fromLatin1(f->table());
            if (table.startsWith(QLatin1String("iatendimento"))) table = QStringLiteral("iatendimento");
            const QString cols = columns.value(table);
            if (cols.isEmpty()) throw std::runtime_error("no columns for " + table.toStdString());
            QString path = f->path();
            // Doubles backslashes and escapes quotes so the path survives the SQL string literal.
            path.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
            conn.exec(QStringLiteral("LOAD DATA INFILE '%1' INTO TABLE `%2` CHARACTER SET utf8mb4 (%3)")
                          .arg(path, table, cols));
            // Items add up over their three files; the other counts are taken from their single
            // file.
            if (table == QLatin1String("iatendimento")) rep.items += f->rows();
            if (table == QLatin1String("fluxocaixa")) rep.cashRows = f->rows();
            if (table == QLatin1String("receber")) rep.receivables = f->rows();
            // Each file is removed and its Tsv deleted once loaded, and the list is cleared so no
            // stale pointer remains.
            QFile::remove(f->path());
            delete f;
        }
        files.clear();
        // One ALTER per table re-adds all its indexes together.
        for (auto it = laterIndexes.cbegin(); it != laterIndexes.cend(); ++it)
            conn.exec(QStringLiteral("ALTER TABLE `%1` %2").arg(it.key(), it.value().join(QStringLiteral(", "))));
    });
    conn.exec(QStringLiteral("SET SESSION unique_checks = 1, foreign_key_checks = 1"));
    conn.exec(QStringLiteral("ANALYZE TABLE cliente, cendereco, atendimento, iatendimento, agenda, fluxocaixa, receber, "
                             "caixas, pedido, pservico, pmedico, pendereco, parceiro, servico, planopag"));
    // Only schemas with the name search tables have them to analyze.
    if (hasNameIndex(conn)) conn.exec(QStringLiteral("ANALYZE TABLE cliente_palavra, palavra_trigrama"));
    rep.loadSeconds = clock.nsecsElapsed() / 1e9;
    return rep;
}

} // namespace scale
