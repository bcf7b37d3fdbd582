// Opening 100 000 wide client rows: a raw Connector/C fetch into plain structs
// against RowSet::open(), time (median of several runs) and memory held.
// Run through scripts/bench rowset (it starts a throw-away server).
#include "db/Connection.h"
#include "db/RowSet.h"

#include <mysql.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <malloc.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Each timed run fetches this many rows with both methods, and the table below is filled with
// exactly this many rows.
constexpr int Rows = 100000;
// Times are reported as the median over this many runs; with 5 runs the median is the
// third-fastest time.
constexpr int Runs = 5;

// Holds one cliente_bench row in plain C++ types, as the baseline against RowSet. Nullable integer
// columns become std::optional, date columns become packed digit numbers, and text columns become
// std::string, which are left empty when the column is NULL.
struct RawCliente {
    int id = 0, empresa = 0, tipo = 0, excluido = 0;
    std::optional<int> empusuexc, usuexc;
    int dtnasc = 0;                 // yyyymmdd, 0 for NULL
    long long dthcadastro = 0, dthexcluido = 0;   // yyyymmddhhmmss, 0 for NULL
    std::string nome, cpf, sexo, email, senha, telefone, carteira, razao, fantasia, ie, cnpj, cartaosus, filiacao;
};

size_t heapBytes(const std::vector<RawCliente>& v)
{
    // The vector's own block counts its full capacity, reserved slots included. Under libstdc++ a
    // string whose capacity is 15 or less lives inside the struct's small-string buffer, so only
    // longer strings add a heap block of capacity + 1, the extra byte being the terminating null.
    size_t n = v.capacity() * sizeof(RawCliente);
    auto s = [](const std::string& x) { return x.capacity() > 15 ? x.capacity() + 1 : 0; };
    for (const RawCliente& c : v)
        n += s(c.nome) + s(c.cpf) + s(c.sexo) + s(c.email) + s(c.senha) + s(c.telefone) + s(c.carteira) + s(c.razao)
             + s(c.fantasia) + s(c.ie) + s(c.cnpj) + s(c.cartaosus) + s(c.filiacao);
    return n;
}

size_t heapInUse()
{
    // glibc's mallinfo2 reports bytes in chunks handed out by malloc (uordblks) and bytes in
    // blocks mapped with mmap (hblkhd); their sum is what the process holds right now, free lists
    // excluded.
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

int toInt(const char* p, unsigned long n)
{
    int v = 0;
    // from_chars leaves v untouched when no digits parse, so an empty or non-numeric field yields
    // 0.
    std::from_chars(p, p + n, v);
    return v;
}

long long digitsOf(const char* p, unsigned long n)
{
    long long v = 0;
    // Keeps only the digits, so "1950-01-01" becomes 19500101 and "2020-01-01 08:00:00" becomes
    // 20200101080000.
    for (unsigned long i = 0; i < n; ++i)
        if (p[i] >= '0' && p[i] <= '9') v = v * 10 + (p[i] - '0');
    return v;
}

const char* Select =
    "SELECT id, empresa, nome, cpf, dtnasc, sexo, email, senha, telefone, carteira, tipo, razao, fantasia, ie, "
    "cnpj, dthcadastro, excluido, empusuexc, usuexc, dthexcluido, cartaosus, filiacaomaterna FROM cliente_bench";

std::vector<RawCliente> rawFetch(MYSQL* my)
{
    // The query text is sent as-is with its explicit length; a failed query raises with the client
    // library's error text.
    if (mysql_real_query(my, Select, std::strlen(Select)) != 0) throw std::runtime_error(mysql_error(my));
    // The whole result is copied to the client here, so the row loop below only walks memory and
    // the timing includes the transfer.
    MYSQL_RES* res = mysql_store_result(my);
    std::vector<RawCliente> out;
    // Reserving the known row count avoids reallocation, so the vector's capacity equals the row
    // count and heapBytes sees no slack.
    out.reserve(mysql_num_rows(res));
    while (MYSQL_ROW r = mysql_fetch_row(res)) {
        unsigned long* len = mysql_fetch_lengths(res);
        RawCliente c;
        // A NULL column comes back as a null pointer, and the string is then left empty; the
        // length array allows values that contain zero bytes.
        auto str = [&](int i, std::string& s) { if (r[i]) s.assign(r[i], len[i]); };
        c.id = toInt(r[0], len[0]);
        c.empresa = toInt(r[1], len[1]);
        str(2, c.nome); str(3, c.cpf);
        // Nullable DATE and DATETIME columns are only parsed when present; otherwise they keep the
        // 0 default.
        if (r[4]) c.dtnasc = int(digitsOf(r[4], len[4]));
        str(5, c.sexo); str(6, c.email); str(7, c.senha); str(8, c.telefone); str(9, c.carteira);
        c.tipo = toInt(r[10], len[10]);
        str(11, c.razao); str(12, c.fantasia); str(13, c.ie); str(14, c.cnpj);
        if (r[15]) c.dthcadastro = digitsOf(r[15], len[15]);
        c.excluido = toInt(r[16], len[16]);
        if (r[17]) c.empusuexc = toInt(r[17], len[17]);
        if (r[18]) c.usuexc = toInt(r[18], len[18]);
        if (r[19]) c.dthexcluido = digitsOf(r[19], len[19]);
        str(20, c.cartaosus); str(21, c.filiacao);
        // Moving the row avoids copying its thirteen strings into the vector.
        out.push_back(std::move(c));
    }
    mysql_free_result(res);
    return out;
}

// The vector is taken by value so sorting does not reorder the caller's samples; for an even count
// the upper of the two middle values is returned.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QString env(const char* name, const char* fallback)
{
    QByteArray v = qgetenv(name);
    // An empty variable counts as unset and falls back to the default.
    return v.isEmpty() ? QString::fromLatin1(fallback) : QString::fromLocal8Bit(v);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    db::Connection conn;
    conn.setParam("HostName", env("CLINICA_TEST_HOST", "127.0.0.1") + ':' + env("CLINICA_TEST_PORT", "33061"));
    conn.setParam("User_Name", env("CLINICA_TEST_USER", "clinica"));
    conn.setParam("Password", env("CLINICA_TEST_PASSWORD", "clinica"));
    conn.open();
    conn.exec("CREATE DATABASE IF NOT EXISTS bench_rowset CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    conn.exec("USE bench_rowset");
    conn.exec("DROP TABLE IF EXISTS cliente_bench");
    conn.exec("CREATE TABLE cliente_bench (id INT NOT NULL, empresa INT NOT NULL, nome VARCHAR(80) NOT NULL DEFAULT '', "
              "cpf VARCHAR(20), dtnasc DATE, sexo CHAR(1) NOT NULL DEFAULT '', email VARCHAR(100), "
              "senha VARCHAR(35) NOT NULL DEFAULT '', telefone VARCHAR(40), carteira VARCHAR(60), tipo INT NOT NULL DEFAULT 0, "
              "razao VARCHAR(100), fantasia VARCHAR(100), ie VARCHAR(30), cnpj VARCHAR(20), dthcadastro DATETIME, "
              "excluido INT NOT NULL DEFAULT 0, empusuexc INT, usuexc INT, dthexcluido DATETIME, cartaosus VARCHAR(45), "
              "filiacaomaterna VARCHAR(100), PRIMARY KEY (id, empresa))");
    // The SQL modulo signs are written %% and turned back into % only after arg() has put the row
    // count into %1. seq_1_to_N is MariaDB's sequence table, giving one row per value of seq from
    // 1 to Rows, and each column is derived from seq so the data can be rebuilt.
    conn.exec(QStringLiteral(
        "INSERT INTO cliente_bench SELECT seq, 1 + seq %% 3, CONCAT('CLIENTE ', seq, ' DOS SANTOS OLIVEIRA'), "
        "LPAD(seq * 7919 %% 100000000000, 11, '0'), DATE '1950-01-01' + INTERVAL seq %% 20000 DAY, "
        "IF(seq %% 2, 'M', 'F'), IF(seq %% 4 = 0, NULL, CONCAT('cliente', seq, '@exemplo.com.br')), "
        "MD5(seq), CONCAT('(11) 9', LPAD(seq, 4, '0'), '-', LPAD(seq %% 10000, 4, '0')), "
        "CONCAT(LPAD(seq * 31 %% 1000000, 8, '1'), seq, '001'), seq %% 2, "
        "IF(seq %% 10 = 0, CONCAT('EMPRESA ', seq, ' LTDA'), NULL), IF(seq %% 10 = 0, CONCAT('FANTASIA ', seq), NULL), "
        "IF(seq %% 10 = 0, '123.456.789', NULL), IF(seq %% 10 = 0, '12.345.678/0001-90', NULL), "
        "TIMESTAMP '2020-01-01 08:00:00' + INTERVAL seq MINUTE, IF(seq %% 50 = 0, 1, 0), "
        "IF(seq %% 50 = 0, 1, NULL), IF(seq %% 50 = 0, 7, NULL), IF(seq %% 50 = 0, NOW(), NULL), "
        "IF(seq %% 3 = 0, LPAD(seq, 15, '7'), NULL), CONCAT('MARIA ', seq, ' DA CONCEIÇÃO') "
        "FROM seq_1_to_%1").arg(Rows).replace("%%", "%"));

    std::vector<double> rawMs, rsMs;
    size_t rawHeld = 0, rawCounted = 0, rsHeld = 0;
    int rsRows = 0;
    QElapsedTimer t;
    // Each run measures raw first, then RowSet. The raw vector is destroyed at the end of its
    // block, before the RowSet block takes its baseline.
    for (int run = 0; run < Runs; ++run) {
        {
            // Returning freed memory to the system first keeps the previous run's leftovers out of
            // the before/after difference.
            malloc_trim(0);
            size_t before = heapInUse();
            // The timer starts before the query is sent, so both methods are timed from statement
            // to rows in memory.
            t.start();
            std::vector<RawCliente> raw = rawFetch(conn.handle());
            rawMs.push_back(t.nsecsElapsed() / 1e6);
            rawHeld = heapInUse() - before;
            rawCounted = heapBytes(raw);
            // Any short fetch aborts the bench rather than comparing unequal work.
            if (raw.size() != size_t(Rows)) { std::fprintf(stderr, "raw rows %zu\n", raw.size()); return 1; }
        }
        {
            malloc_trim(0);
            size_t before = heapInUse();
            t.start();
            db::RowSet rs(&conn);
            rs.open(QString::fromLatin1(Select));
            rsMs.push_back(t.nsecsElapsed() / 1e6);
            // The row set is still alive here, so this difference is the memory it holds after
            // open().
            rsHeld = heapInUse() - before;
            rsRows = rs.rowCount();
        }
    }
    // The memory figures come from the last run only, while the times are medians over all runs.
    const double rawT = median(rawMs), rsT = median(rsMs);
    std::printf("raw fetch:      median %.1f ms, held %.1f MB (counted %.1f MB)\n", rawT, rawHeld / 1048576.0,
                rawCounted / 1048576.0);
    std::printf("RowSet::open(): median %.1f ms, held %.1f MB, rows %d\n", rsT, rsHeld / 1048576.0, rsRows);
    // A single key=value line repeats the two ratios, RowSet over raw; above 1 means RowSet is
    // slower or heavier.
    std::printf("rowset: time_ratio=%.2f mem_ratio=%.2f rows=%d\n", rsT / rawT, double(rsHeld) / double(rawHeld), rsRows);
    conn.exec("DROP DATABASE bench_rowset");
    return 0;
}
