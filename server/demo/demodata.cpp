// SPDX-License-Identifier: MIT
#include "demodata.h"

#include "bmpwriter.h"
#include "demotarget.h"

#include "db/databaseerror.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <vector>

namespace server {
namespace {

// splitmix64. The standard distributions are not used: their output differs between library
// versions, and the same seed must give the same file everywhere.
class Random
{
public:
    explicit Random(quint64 seed) : m_state(seed) {}

    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % quint64(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int perMille) { return below(1000) < perMille; }

private:
    quint64 m_state;
};

// A date as the demo writes it, to the second: "2026-12-15 08:30:00", which every backend
// reads as a DATE.
QByteArray dateText(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
}

struct Blob
{
    QByteArray bytes; // null: SQL NULL
};

// The rows of one table, each value given to the target with its own type, so that the
// backend's conversions only see the date texts.
class Inserter
{
public:
    Inserter(DemoTarget &target, const char *table, std::initializer_list<const char *> columns)
        : m_target(target), m_table(target.openTable(table, columns)), m_columns(columns.size())
    {
    }
    Inserter(const Inserter &) = delete;
    Inserter &operator=(const Inserter &) = delete;

    template <typename... Values> void row(const Values &...values)
    {
        const DemoValue row[] = {value(values)...};
        Q_ASSERT(std::size(row) == m_columns);
        m_target.addRow(m_table, row);
        ++m_rows;
    }
    int rows() const noexcept { return m_rows; }

private:
    static DemoValue value(int v) { return DemoValue{DemoValue::Integer, v}; }
    static DemoValue value(qint64 v) { return DemoValue{DemoValue::Integer, v}; }
    static DemoValue value(double v) { return DemoValue{DemoValue::Real, 0, v}; }
    static DemoValue value(const char *utf8) // literals only: kept without a copy
    {
        if (!utf8)
            return {};
        return DemoValue{DemoValue::Text, 0, 0, utf8, qsizetype(qstrlen(utf8)), true};
    }
    static DemoValue value(const QByteArray &utf8)
    {
        return DemoValue{DemoValue::Text, 0, 0, utf8.constData(), utf8.size()};
    }
    static DemoValue value(const Blob &blob)
    {
        if (blob.bytes.isNull())
            return {};
        return DemoValue{DemoValue::Blob, 0, 0, blob.bytes.constData(), blob.bytes.size()};
    }
    template <typename T> static DemoValue value(const std::optional<T> &v)
    {
        return v ? value(*v) : DemoValue{};
    }

    DemoTarget &m_target;
    int m_table;
    std::size_t m_columns;
    int m_rows = 0;
};

// ---- Fixed master data: the same for every seed, so the users always see the same shape.

enum class Logo { None, Plain, WithHeader };

struct Company
{
    int code;
    const char *name, *uf, *city;
    const char *initials, *line1, *line2;
    quint32 colour, accent;
    int logoWidth;
    Logo logo;
};

const Company companies[] = {
    {1, "Comércio de Alimentos Serra Azul Ltda", "SP", "Ribeirão Preto", "SA", "SERRA", "ALIMENTOS", 0x1F4E8C,
     0xF2A900, 120, Logo::WithHeader},
    {2, "Irmãos Baptista Indústria e Comércio S.A.", "MG", "Uberlândia", "IB", "IRMAOS", "BAPTISTA S.A.",
     0x9C2A2A, 0x4A4A4A, 122, Logo::Plain},
    {3, "Cooperativa Agroindustrial Vale do Iguaçu", "PR", "Cascavel", "VI", "", "", 0, 0, 0, Logo::None},
    {4, "Atlântica Exportação e Importação Ltda", "SC", "Itajaí", "AE", "EXPORT", "ATLANTICA", 0x00707A,
     0x7AB800, 120, Logo::WithHeader},
};

struct User
{
    const char *username, *name;
    int entity;       // his employee record's entity
    int companies[3]; // zero-terminated
};

// VENDEDOR and ASILVA are agents as well (entities 7005 and 7010).
const User users[] = {
    {"DEMO", "Helena Duarte Albuquerque", 8001, {1, 2, 0}},
    {"VENDEDOR", "Carlos Eduardo Vendramini", 7005, {1, 0, 0}},
    {"ASILVA", "Aline da Silva", 7010, {2, 0, 0}},
    {"GERENTE", "Roberto Gerhardt", 8002, {1, 3, 0}},
    {"ERRO_DEMO", "Usuário de Teste de Erro (Equipe EXP-A)", 8003, {4, 0, 0}},
};

struct Agent
{
    int code;
    const char *name, *tradeName;
    const char *username; // the agent's employee login, when he is one
    int rates[3];         // commission rates in tenths of a percent, zero-terminated
    int tables[3];        // price-table numbers, zero-terminated
};

constexpr int entityOf(int agentCode)
{
    return 7000 + agentCode - 100;
}

// Agents 108, 109 and 111 have one rate and one table: a single line per team in the report.
const Agent agents[] = {
    {101, "Rodrigues & Filhos Representações Ltda", "Rodrigues Repres.", nullptr, {20, 30, 0}, {1, 2, 3}},
    {102, "Marcos Antônio Ferreira ME", "Marcão Representações", nullptr, {15, 25, 0}, {1, 2, 0}},
    {103, "Oliveira Representação Comercial Ltda", "Oliveira Rep.", nullptr, {10, 15, 20}, {1, 3, 0}},
    {104, "Souza & Lima Agenciamento Ltda", "Souza & Lima", nullptr, {30, 50, 0}, {2, 0, 0}},
    {105, "Carlos Eduardo Vendramini", "Carlos (vendedor interno)", "VENDEDOR", {20, 25, 0}, {1, 2, 0}},
    {106, "Pereira Comércio e Representações Eireli", "Pereira Rep.", nullptr, {10, 20, 30}, {1, 4, 0}},
    {107, "Gonçalves Representantes Associados Ltda", "Gonçalves", nullptr, {25, 0, 0}, {1, 2, 5}},
    {108, "Almeida Negócios Comerciais Ltda", "Almeida Negócios", nullptr, {20, 0, 0}, {3, 0, 0}},
    {109, "Castro & Martins Representações S/S", "Castro & Martins", nullptr, {30, 0, 0}, {1, 0, 0}},
    {110, "Aline da Silva", "Aline (vendedora interna)", "ASILVA", {20, 25, 0}, {1, 2, 0}},
    {111, "Nogueira Agência de Vendas Ltda", "Nogueira Vendas", nullptr, {50, 0, 0}, {4, 0, 0}},
};

const Agent &agentByCode(int code)
{
    return agents[code - 101];
}

bool singleLine(const Agent &a)
{
    return a.rates[1] == 0 && a.tables[1] == 0;
}

int countOf(const int *values, int max)
{
    int n = 0;
    while (n < max && values[n] != 0)
        ++n;
    return n;
}

struct Team
{
    int id;
    const char *code, *description;
    int company;
    int weight;     // share of the orders, in percent
    int members[4]; // agent codes, zero-terminated
};

// Codes '9' and '10' sort differently as numbers and as texts; 'EXP-A' is not a number at
// all, so the report's numeric sort fails (ORA-01722) for the one user who sees that team.
const Team teams[] = {
    {501, "9", "Varejo Interior", 1, 14, {101, 102, 103, 0}},
    {502, "10", "Varejo Capital", 1, 16, {104, 105, 106, 102}},
    {503, "20", "Atacado e Distribuidores", 1, 12, {107, 108, 0, 0}},
    {504, "110", "Grandes Contas", 1, 6, {109, 103, 0, 0}},
    {505, "30", "Distribuidores Minas", 2, 12, {110, 101, 111, 0}},
    {506, "40", "Food Service", 2, 8, {103, 104, 0, 0}},
    {507, "50", "Cooperados Oeste", 3, 10, {106, 107, 108, 0}},
    {508, "70", "Varejo Paraná", 3, 6, {109, 111, 0, 0}},
    {509, "EXP-A", "Exportação América do Sul", 4, 10, {102, 110, 0, 0}},
    {510, "80", "Mercado Interno SC", 4, 6, {101, 0, 0, 0}},
};

struct Membership
{
    const char *username;
    int team;
    int seesTeamOrders; // VISUALIZA_PEDIDO_EQUIPE
};

const Membership memberships[] = {
    {"DEMO", 501, 1},    {"DEMO", 502, 1},    {"DEMO", 503, 1},      {"DEMO", 504, 1},
    {"DEMO", 505, 1},    {"DEMO", 506, 1},    {"VENDEDOR", 502, 0},  {"ASILVA", 505, 0},
    {"GERENTE", 503, 1}, {"GERENTE", 507, 1}, {"ERRO_DEMO", 509, 1}, {"ERRO_DEMO", 510, 1},
};

// Who types the orders of a company when the agent is not an employee.
const char *const typists[] = {nullptr, "DEMO", "DEMO", "GERENTE", "ERRO_DEMO"};

const char *const tableNames[] = {nullptr,
                                  "Tabela Padrão",
                                  "Tabela Atacado",
                                  "Tabela Promocional",
                                  "Tabela Food Service",
                                  "Tabela Grandes Redes"};
constexpr int priceTableKey(int company, int number)
{
    return company * 10 + number;
}

struct Product
{
    const char *description;
    bool byWeight;  // 'KG': valued by weight, else 'U': by quantity
    int priceCents; // per unit or per kilogram
    int grams;      // of one unit or package
};

const Product products[] = {
    {"Arroz Agulhinha Tipo 1 5 kg", false, 2490, 5000},
    {"Feijão Carioca Tipo 1 1 kg", false, 789, 1000},
    {"Óleo de Soja 900 ml", false, 699, 850},
    {"Açúcar Refinado 1 kg", false, 459, 1000},
    {"Café Torrado e Moído 500 g", false, 1590, 500},
    {"Macarrão Espaguete 500 g", false, 429, 500},
    {"Farinha de Trigo 1 kg", false, 519, 1000},
    {"Leite UHT Integral 1 l", false, 489, 1030},
    {"Molho de Tomate 340 g", false, 249, 340},
    {"Biscoito Cream Cracker 400 g", false, 559, 400},
    {"Sabão em Pó 1 kg", false, 1290, 1000},
    {"Detergente Líquido 500 ml", false, 239, 520},
    {"Papel Higiênico 12 rolos", false, 1890, 1200},
    {"Achocolatado em Pó 400 g", false, 799, 400},
    {"Sal Refinado 1 kg", false, 219, 1000},
    {"Extrato de Tomate 190 g", false, 189, 190},
    {"Margarina 500 g", false, 899, 500},
    {"Água Mineral 1,5 l fardo com 6", false, 1290, 9300},
    {"Refrigerante de Cola 2 l", false, 899, 2100},
    {"Fubá Mimoso 1 kg", false, 389, 1000},
    {"Queijo Muçarela peça", true, 3490, 4000},
    {"Presunto Cozido peça", true, 2990, 3500},
    {"Café em Grão a granel saca", true, 2790, 30000},
    {"Açúcar Cristal saco 50 kg", true, 379, 50000},
    {"Arroz a granel saco 30 kg", true, 469, 30000},
    {"Feijão Preto saco 30 kg", true, 699, 30000},
    {"Carne Bovina Acém caixa", true, 3290, 15000},
    {"Frango Congelado caixa", true, 1190, 18000},
    {"Linguiça Toscana caixa", true, 1890, 10000},
    {"Batata Inglesa saco", true, 349, 25000},
};
constexpr int productCount = int(std::size(products));
constexpr int productKey(int index)
{
    return 1001 + index;
}

const char *const customerKinds[] = {"Supermercado", "Mercearia", "Padaria",       "Restaurante",
                                     "Atacadão",     "Empório",   "Distribuidora", "Hortifrúti"};
const char *const customerNames[] = {"Bom Preço",   "São Jorge", "Boa Vista",  "Nossa Senhora Aparecida",
                                     "Três Irmãos", "Estrela",   "Pão de Mel", "Central",
                                     "Real",        "Primavera"};
constexpr int customerCount = int(std::size(customerKinds) * std::size(customerNames));

const char *const regions[] = {"Região Metropolitana", "Interior Norte", "Interior Sul", "Litoral",
                               "Triângulo Mineiro",    "Oeste"};

const int commissionRates[] = {10, 15, 20, 25, 30, 50}; // tenths of a percent

QByteArray logoOf(const Company &c)
{
    if (c.logo == Logo::None)
        return {};
    BmpWriter bmp(c.logoWidth, 40, 0xFFFFFF);
    bmp.fillRect(0, 0, 40, 40, c.colour);
    bmp.drawText(3, 9, QString::fromUtf8(c.initials), 3, 0xFFFFFF);
    bmp.drawText(45, 5, QString::fromUtf8(c.line1), 2, c.colour);
    bmp.drawText(45, 23, QString::fromUtf8(c.line2), 1, 0x333333);
    bmp.fillRect(45, 34, c.logoWidth - 48, 3, c.accent);
    QByteArray bytes = bmp.toBmp();
    if (c.logo == Logo::Plain)
        return bytes;
    // The ERP's own logo editor stores this header before the file: count 1, type 0x0100,
    // size of what follows, all little-endian.
    QByteArray header("\x01\x00\x00\x01", 4);
    const auto size = quint32(bytes.size());
    for (int i = 0; i < 4; ++i)
        header.append(char((size >> (8 * i)) & 0xFF));
    return header + bytes;
}

// ---- Orders

enum class Invoicing { None, Returned, Cancelled, Reissued, Normal };

struct PlannedOrder
{
    quint8 items;
    Invoicing invoicing;
};

// Item counts and invoice outcomes first, so the number of orders is known before the
// invoicing dates are spread evenly over the period (and the total lands on the target).
std::vector<PlannedOrder> planOrders(quint64 seed, int targetItems)
{
    Random random(seed ^ 0x0DE3D0A7A5EEDull);
    std::vector<PlannedOrder> plan;
    int total = 0;
    while (total < targetItems) {
        PlannedOrder order{quint8(random.between(1, 7)), Invoicing::Normal};
        const int p = random.below(1000);
        order.invoicing = p < 30    ? Invoicing::None
                          : p < 50  ? Invoicing::Returned
                          : p < 100 ? Invoicing::Cancelled
                          : p < 140 ? Invoicing::Reissued
                                    : Invoicing::Normal;
        const int copies = order.invoicing == Invoicing::Reissued ? 2
                           : order.invoicing == Invoicing::None   ? 0
                                                                  : 1;
        const int left = targetItems - total;
        if (copies == 2 && 2 * order.items > left)
            order.invoicing = Invoicing::Normal;
        if (copies > 0)
            order.items = quint8(std::min<int>(order.items, left));
        total += order.invoicing == Invoicing::Reissued ? 2 * order.items
                 : order.invoicing == Invoicing::None   ? 0
                                                        : order.items;
        plan.push_back(order);
    }
    return plan;
}

struct Item
{
    int product;
    int rate; // tenths of a percent
    std::optional<int> priceTable;
    int quantity;
    qint64 grams;
    int priceCents;
    qint64 valueCents;
};

class Loader
{
public:
    Loader(DemoTarget &target, const DemoOptions &options)
        : m_target(target), m_random(options.seed),
          m_today(options.today.isValid() ? options.today : QDate::currentDate()),
          m_first(m_today.addMonths(-std::max(options.months, 1)).addDays(1)),
          m_scale(std::max(options.scale, 1)), m_months(std::max(options.months, 1)), m_seed(options.seed)
    {
    }

    DemoSummary run()
    {
        writeMasterData();
        writeOrders();
        DemoSummary s;
        s.companies = int(std::size(companies));
        s.users = int(std::size(users));
        s.teams = int(std::size(teams));
        s.agents = int(std::size(agents));
        s.orders = m_orders.rows();
        s.invoices = m_invoices.rows();
        s.invoiceItems = m_invoiceItems.rows();
        s.receipts = m_receipts.rows();
        return s;
    }

private:
    QByteArray stamp(const QDate &day, int seconds = 0)
    {
        // Texts of whole days are cached: a scale-1000 load writes millions of them.
        const qint64 index = m_first.addDays(-10).daysTo(day);
        if (index < 0 || index >= qint64(m_days.size()))
            return dateText(QDateTime(day, QTime(0, 0).addSecs(seconds)));
        QByteArray &cached = m_days[size_t(index)];
        if (cached.isEmpty())
            cached = dateText(QDateTime(day, QTime(0, 0)));
        QByteArray text = cached;
        const int parts[] = {seconds / 3600, seconds / 60 % 60, seconds % 60};
        for (int i = 0; i < 3; ++i) {
            text[11 + 3 * i] = char('0' + parts[i] / 10);
            text[12 + 3 * i] = char('0' + parts[i] % 10);
        }
        return text;
    }

    void writeMasterData()
    {
        Inserter company(m_target, "KAVRA_FIS.EMPRESA",
                         {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "UF", "CIDADE", "LOGOTIPO"});
        Inserter parameters(m_target, "KAVRA_VEN.PARAMETROS", {"CODIGO_EMPRESA", "FILTRO_DIGITACAO_PEDIDO"});
        for (const Company &c : companies) {
            company.row(c.code, c.name, c.uf, c.city, Blob{logoOf(c)});
            parameters.row(c.code, 0);
        }

        Inserter user(m_target, "KAVRA.USUARIO", {"USERNAME", "NOME"});
        Inserter userCompany(m_target, "KAVRA.USUARIO_EMPRESA", {"USERNAME", "CODIGO_EMPRESA"});
        Inserter entity(m_target, "KAVRA_VEN.V_ENTIDADE", {"ID_ENTIDADE", "NOME"});
        Inserter employee(m_target, "KAVRA_RH.FUNCIONARIO",
                          {"CODIGO_FUNCIONARIO", "NOME", "USERNAME", "ID_ENTIDADE"});
        int employeeCode = 1;
        for (const User &u : users) {
            user.row(u.username, u.name);
            for (int i = 0; i < 3 && u.companies[i] != 0; ++i)
                userCompany.row(u.username, u.companies[i]);
            if (u.entity >= 8000) // an agent's entity is written with the agent
                entity.row(u.entity, u.name);
            employee.row(employeeCode++, u.name, u.username, u.entity);
        }

        Inserter agent(m_target, "KAVRA_FIN.REPRESENTANTE",
                       {"CODIGO_REPRESENTANTE", "RAZAO_SOCIAL", "NOME_FANTASIA", "ID_ENTIDADE"});
        for (const Agent &a : agents) {
            entity.row(entityOf(a.code), a.name);
            agent.row(a.code, a.name, a.tradeName, entityOf(a.code));
        }

        Inserter team(m_target, "KAVRA_VEN.EQUIPE_VENDA",
                      {"ID_EQUIPE_VENDA", "CODIGO_EQUIPE_VENDA", "DESCRICAO", "CODIGO_EMPRESA"});
        Inserter member(m_target, "KAVRA_VEN.EQUIPE_VENDA_MEMBRO",
                        {"ID_EQUIPE_VENDA", "CODIGO_REPRESENTANTE"});
        for (const Team &t : teams) {
            team.row(t.id, t.code, t.description, t.company);
            for (int i = 0; i < 4 && t.members[i] != 0; ++i)
                member.row(t.id, t.members[i]);
        }
        Inserter teamUser(m_target, "KAVRA_VEN.EQUIPE_VENDA_USUARIO",
                          {"ID_EQUIPE_VENDA", "USERNAME", "VISUALIZA_PEDIDO_EQUIPE"});
        for (const Membership &m : memberships)
            teamUser.row(m.team, m.username, m.seesTeamOrders);

        Inserter customer(m_target, "KAVRA_FIN.CLIENTE", {"CODIGO_CLIENTE", "RAZAO_SOCIAL"});
        const int kinds = int(std::size(customerKinds));
        for (int i = 0; i < customerCount; ++i) {
            const QByteArray name = QByteArray(customerKinds[i % kinds]) + ' ' + customerNames[i / kinds] +
                                    (i % 3 == 0 ? " ME" : " Ltda");
            customer.row(i + 1, name);
        }
        Inserter region(m_target, "KAVRA_FIN.REGIAO_VENDA", {"SEQUENCIAL_REGIAO_VENDA", "DESCRICAO"});
        for (int i = 0; i < int(std::size(regions)); ++i)
            region.row(i + 1, regions[i]);
        Inserter product(m_target, "KAVRA_VEN.PRODUTO",
                         {"SEQUENCIAL_PRODUTO", "DESCRICAO", "TIPO_UNIDADE_MEDIDA"});
        for (int i = 0; i < productCount; ++i)
            product.row(productKey(i), products[i].description, products[i].byWeight ? "KG" : "U");
        Inserter priceTable(m_target, "KAVRA_VEN.TABELA_PRECO",
                            {"SEQUENCIAL_TABELA_PRECO", "NUMERO_TABELA", "DESCRICAO", "CODIGO_EMPRESA"});
        for (const Company &c : companies)
            for (int n = 1; n <= 5; ++n)
                priceTable.row(priceTableKey(c.code, n), n, tableNames[n], c.code);
    }

    const Team &pickTeam()
    {
        int r = m_random.below(100);
        for (const Team &t : teams) {
            if (r < t.weight)
                return t;
            r -= t.weight;
        }
        return teams[0];
    }

    const char *typistFor(const Team &team, const Agent &agent)
    {
        if (agent.username)
            return agent.username;
        // An agent who sees only his own orders also sees those he typed for other agents.
        for (const Membership &m : memberships)
            if (m.team == team.id && m.seesTeamOrders == 0 && m_random.chance(120))
                return m.username;
        return typists[team.company];
    }

    int romaneioFor(int company, const QDate &day)
    {
        // A truck leaves per company and day with up to eight orders.
        auto &load = m_loads[size_t(company)];
        if (load.day != day || load.orders == 8) {
            load = {day, m_nextRomaneio++, 0};
        }
        ++load.orders;
        return load.number;
    }

    void writeOrders()
    {
        // The scale is the density: 1000 x scale invoice items every three months.
        const std::vector<PlannedOrder> plan = planOrders(m_seed, int(qint64(1000) * m_scale * m_months / 3));
        const qint64 days = m_first.daysTo(m_today) + 1;
        m_days.resize(size_t(days + 11));
        const auto count = qint64(plan.size());
        for (qint64 i = 0; i < count; ++i)
            writeOrder(100001 + int(i), plan[size_t(i)], m_first.addDays(i * days / count));
    }

    void writeOrder(int key, const PlannedOrder &planned, const QDate &day)
    {
        const Team &team = pickTeam();
        const Agent &agent = agentByCode(team.members[m_random.below(countOf(team.members, 4))]);
        const int customer = m_random.between(1, customerCount);
        const int tableCount = countOf(agent.tables, 3);
        const int orderTable = priceTableKey(team.company, agent.tables[m_random.below(tableCount)]);
        // One draw per statement: a compiler may evaluate arguments in any order, and
        // the sequence of draws must not depend on the compiler.
        const int region = m_random.between(1, int(std::size(regions)));
        const char *typist = typistFor(team, agent);
        const QDate ordered = day.addDays(-m_random.between(0, 6));
        const int orderedAt = m_random.between(8 * 3600, 19 * 3600 - 1);
        const bool invoiced = planned.invoicing != Invoicing::None;
        m_orders.row(key, team.company, agent.code, customer, region, orderTable, team.id, typist,
                     stamp(ordered, orderedAt), invoiced ? std::optional(stamp(day)) : std::nullopt,
                     invoiced ? std::optional(romaneioFor(team.company, day)) : std::nullopt);

        std::array<int, productCount> pick;
        for (int i = 0; i < productCount; ++i)
            pick[size_t(i)] = i;
        std::vector<Item> items;
        const int rateCount = countOf(agent.rates, 3);
        for (int n = 0; n < planned.items; ++n) {
            std::swap(pick[size_t(n)], pick[size_t(n + m_random.below(productCount - n))]);
            const Product &p = products[pick[size_t(n)]];
            Item it;
            it.product = productKey(pick[size_t(n)]);
            it.rate = agent.rates[m_random.below(rateCount)];
            if (m_random.chance(350))
                it.priceTable = priceTableKey(team.company, agent.tables[m_random.below(tableCount)]);
            it.quantity = p.byWeight ? m_random.between(1, 12) : m_random.between(1, 60);
            it.grams = qint64(it.quantity) * p.grams;
            if (p.byWeight) // weighed goods: each package a little off its nominal weight
                it.grams = it.grams * m_random.between(970, 1030) / 1000;
            it.priceCents = (p.priceCents * m_random.between(90, 110) + 50) / 100;
            it.valueCents =
                p.byWeight ? (it.grams * it.priceCents + 500) / 1000 : qint64(it.quantity) * it.priceCents;
            m_orderItems.row(key, it.product, it.rate / 10.0, it.priceTable, it.quantity,
                             it.priceCents / 100.0);
            items.push_back(it);
        }

        switch (planned.invoicing) {
        case Invoicing::None:
            return;
        case Invoicing::Returned:
            writeInvoice(key, team.company, customer, "R", day, items);
            return;
        case Invoicing::Cancelled:
            writeInvoice(key, team.company, customer, "C", day, items);
            // Advances received before the invoice was cancelled.
            for (const Item &it : items)
                if (m_random.chance(300))
                    writeReceipt(key, team.company, agent.code, it, 100, it.rate, day, false);
            return;
        case Invoicing::Reissued:
            writeInvoice(key, team.company, customer, "C", day, items);
            [[fallthrough]];
        case Invoicing::Normal:
            writeInvoice(key, team.company, customer, "N", day, items);
            for (const Item &it : items)
                receiveItem(key, team.company, agent, it, day);
            return;
        }
    }

    void writeInvoice(int order, int company, int customer, const char *situation, const QDate &day,
                      const std::vector<Item> &items)
    {
        const int key = ++m_lastInvoice;
        m_invoices.row(key, company, order, customer, situation, m_nextInvoiceNumber[size_t(company)]++,
                       stamp(day, m_random.between(7 * 3600, 20 * 3600)));
        for (const Item &it : items) {
            const Product &p = products[it.product - productKey(0)];
            m_invoiceItems.row(key, it.product, it.quantity, double(it.grams) / 1000.0, it.priceCents / 100.0,
                               p.byWeight ? "KG" : "U");
        }
    }

    void receiveItem(int order, int company, const Agent &agent, const Item &it, const QDate &day)
    {
        if (day.daysTo(m_today) < 3 && m_random.chance(500))
            return; // not due yet
        const int p = m_random.below(1000);
        if (p < 70)
            return; // never paid
        int rate = it.rate;
        if (!singleLine(agent) && m_random.chance(60)) {
            // A rate renegotiated after the order: the receipt pays another one.
            int other = commissionRates[m_random.below(int(std::size(commissionRates)))];
            while (other == rate)
                other = commissionRates[m_random.below(int(std::size(commissionRates)))];
            rate = other;
        }
        const bool partial = (p >= 700 && p < 850) || (p >= 850 && m_random.chance(300));
        const int percent = partial ? m_random.between(40, 90) : 100;
        writeReceipt(order, company, agent.code, it, percent, rate, day, p >= 850);
    }

    void writeReceipt(int order, int company, int agent, const Item &it, int percent, int rate,
                      const QDate &day, bool twoInstalments)
    {
        // Integer hundredths, grams and cents, so instalments add up exactly.
        const qint64 hundredths = qint64(it.quantity) * percent;
        const qint64 grams = it.grams * percent / 100;
        const qint64 cents = it.valueCents * percent / 100;
        const QDate paid = std::min(day.addDays(m_random.between(0, 25)), m_today);
        if (!twoInstalments) {
            receipt(order, company, agent, it.product, paid, hundredths, grams, cents, rate);
            return;
        }
        const int share = m_random.between(30, 70);
        const qint64 h1 = hundredths * share / 100, g1 = grams * share / 100, c1 = cents * share / 100;
        receipt(order, company, agent, it.product, paid, h1, g1, c1, rate);
        receipt(order, company, agent, it.product, std::min(paid.addDays(m_random.between(10, 30)), m_today),
                hundredths - h1, grams - g1, cents - c1, rate);
    }

    void receipt(int order, int company, int agent, int product, const QDate &paid, qint64 hundredths,
                 qint64 grams, qint64 cents, int rate)
    {
        // round(value * rate / 100, 2), half away from zero, with the rate in tenths.
        const qint64 commission = (cents * rate + 500) / 1000;
        m_receipts.row(m_receipts.rows() + 1, company, agent, order, product, stamp(paid),
                       double(hundredths) / 100.0, double(grams) / 1000.0, double(cents) / 100.0, rate / 10.0,
                       double(commission) / 100.0);
    }

    struct Load
    {
        QDate day;
        int number = 0;
        int orders = 0;
    };

    DemoTarget &m_target;
    Random m_random;
    QDate m_today, m_first;
    int m_scale;
    int m_months;
    quint64 m_seed;
    std::vector<QByteArray> m_days;
    std::array<Load, 5> m_loads;
    int m_nextRomaneio = 40001;
    std::array<int, 5> m_nextInvoiceNumber{0, 120001, 50001, 30001, 8001};
    int m_lastInvoice = 0;

    Inserter m_orders{m_target,
                      "KAVRA_VEN.PEDIDO",
                      {"SEQUENCIAL_PEDIDO", "CODIGO_EMPRESA", "CODIGO_REPRESENTANTE", "CODIGO_CLIENTE",
                       "SEQUENCIAL_REGIAO_VENDA", "SEQUENCIAL_TABELA_PRECO", "ID_EQUIPE_VENDA",
                       "USUARIO_DIGITACAO", "DATA_PEDIDO", "DATA_FATURAMENTO", "SEQUENCIAL_ROMANEIO"}};
    Inserter m_orderItems{m_target,
                          "KAVRA_VEN.ITEM_PEDIDO",
                          {"SEQUENCIAL_PEDIDO", "SEQUENCIAL_PRODUTO", "COMISSAO", "SEQUENCIAL_TABELA_PRECO",
                           "QUANTIDADE", "VALOR_UNITARIO"}};
    Inserter m_invoices{m_target,
                        "KAVRA_MAT.NOTA_SAIDA",
                        {"SEQUENCIAL_NOTA_SAIDA", "CODIGO_EMPRESA", "SEQUENCIAL_PEDIDO", "CODIGO_CLIENTE",
                         "SITUACAO", "NUMERO_NOTA", "DATA_EMISSAO"}};
    Inserter m_invoiceItems{m_target,
                            "KAVRA_VEN.ITEM_SAIDA_PRODUTO",
                            {"SEQUENCIAL_NOTA_SAIDA", "SEQUENCIAL_PRODUTO", "QUANTIDADE", "PESO",
                             "VALOR_UNITARIO", "TIPO_UNIDADE_MEDIDA"}};
    Inserter m_receipts{m_target,
                        "KAVRA_FIN.CONTA_CORRENTE_AGENTE",
                        {"ID", "CODIGO_EMPRESA", "CODIGO_REPRESENTANTE", "SEQUENCIAL_PEDIDO",
                         "SEQUENCIAL_PRODUTO", "DATA_LIQUIDACAO", "QUANTIDADE_RECEBIDO", "PESO_RECEBIDO",
                         "VALOR_RECEBIDO", "ALIQUOTA_COMISSAO", "VALOR_COMISSAO"}};
};

const char *const filledTables[] = {
    "KAVRA_FIS.EMPRESA",
    "KAVRA_VEN.PARAMETROS",
    "KAVRA.USUARIO",
    "KAVRA.USUARIO_EMPRESA",
    "KAVRA_VEN.V_ENTIDADE",
    "KAVRA_RH.FUNCIONARIO",
    "KAVRA_FIN.REPRESENTANTE",
    "KAVRA_VEN.EQUIPE_VENDA",
    "KAVRA_VEN.EQUIPE_VENDA_USUARIO",
    "KAVRA_VEN.EQUIPE_VENDA_MEMBRO",
    "KAVRA_FIN.CLIENTE",
    "KAVRA_FIN.REGIAO_VENDA",
    "KAVRA_VEN.PRODUTO",
    "KAVRA_VEN.TABELA_PRECO",
    "KAVRA_VEN.PEDIDO",
    "KAVRA_VEN.ITEM_PEDIDO",
    "KAVRA_MAT.NOTA_SAIDA",
    "KAVRA_VEN.ITEM_SAIDA_PRODUTO",
    "KAVRA_FIN.CONTA_CORRENTE_AGENTE",
};

} // namespace

DemoSummary loadDemoData(DemoTarget &target, const DemoOptions &options)
{
    // Keys are fixed, so a second load would collide halfway; refuse before writing anything.
    for (const char *table : filledTables) {
        if (target.hasRows(table))
            throw db::DatabaseError(QStringLiteral("A tabela %1 já tem dados: os dados de demonstração "
                                                   "só podem ser carregados num banco vazio.")
                                        .arg(QLatin1String(table)));
    }
    DemoSummary summary = Loader(target, options).run();
    target.finish();
    return summary;
}

} // namespace server
