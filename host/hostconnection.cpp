// SPDX-License-Identifier: MIT
#include "hostconnection.h"

#include "core/error.h"
#include "db/databaseerror.h"
#include "db/driver.h"
#include "db/rolepassword.h"
#include "hostwording.h"
#include "openfailure.h"
#include "reconnectingconnection.h"

#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace host {

namespace {

// A password that db::isPresentableRolePassword() let through holds no double quote.
QString quotedIdentifier(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Whether a libpq URI names a password (postgresql://user:secret@... or ?password=...).
bool uriCarriesPassword(const QString &uri)
{
    const QUrl url(uri);
    return !url.password().isEmpty() || QUrlQuery(url).hasQueryItem(QStringLiteral("password"));
}

// Opens the session, asking for the password while the server refuses the login and the
// user gives one.
std::unique_ptr<db::Connection> openSession(db::Driver &driver, const HostConnection::Settings &settings,
                                            const QString &user)
{
    const db::ParamList params{QStringLiteral("SERVER NAME=") + settings.databaseFile,
                               QStringLiteral("USER NAME=") + user};
    QString password;
    for (;;) {
        try {
            return driver.connect(
                password.isEmpty() ? params : params + db::ParamList{QStringLiteral("PASSWORD=") + password});
        } catch (const db::DatabaseError &error) {
            if (error.code() != 1017 || !settings.askPassword)
                throw;
            // The first question comes plainly: no password was typed yet to be refused.
            password = settings.askPassword(user, password.isEmpty() ? QString() : error.message());
            if (password.isEmpty())
                throw;
        }
    }
}

// Whether the database is a file that a driver opens in this process, rather than on a server
// of its own (which may log statements with their values).
bool opensFile(const QString &databaseFile)
{
    const std::shared_ptr<db::Driver> driver = db::DriverRegistry::forServer(databaseFile);
    return driver && !driver->reachesServer();
}

} // namespace

// A new session of the settings' user, prepared as the ERP prepares its sessions; raises
// core::Error with the message for the user.
std::unique_ptr<db::Connection> HostConnection::openPrepared(const Settings &settings)
{
    const int language = settings.language;
    const QString user = settings.user.trimmed().toUpper();
    const std::shared_ptr<db::Driver> driver = db::DriverRegistry::find(QStringLiteral("ORACLE"));
    std::unique_ptr<db::Connection> connection;
    try {
        connection = openSession(*driver, settings, user);
    } catch (const db::DatabaseError &error) {
        throw core::Error(openFailureMessage(error, settings.databaseFile, language, user));
    }

    // Taken as erpdb role-password took it when it was stored.
    const QString rolePassword = db::rolePasswordText(settings.rolePassword);
    if (!db::isPresentableRolePassword(rolePassword))
        throw core::Error(rolePasswordQuoteMessage(language));
    // The role first: on a server the session reads the ERP's tables only with it.
    QString setRole = QStringLiteral("SET ROLE KAVRA_USER");
    if (!rolePassword.isEmpty())
        setRole += QStringLiteral(" IDENTIFIED BY ") + quotedIdentifier(rolePassword);
    try {
        connection->execute(setRole, {});
    } catch (const db::DatabaseError &error) {
        // The statement holds the password: only the server's code is passed on.
        throw core::Error(roleRefusedMessage(error.code(), language));
    }

    const db::ResultSet known =
        connection->execute(QStringLiteral("select count(*) N from kavra.usuario where username = :usuario"),
                            {{QStringLiteral("USUARIO"), user}});
    if (known.rows.value(0).value(0).toInt() == 0)
        throw core::Error(unknownUserMessage(user, settings.databaseFile, language));

    connection->execute(QStringLiteral("BEGIN KAVRA.SET_NLS_PARAMETERS; END;"), {});
    connection->execute(QStringLiteral("BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(:empresa); END;"),
                        {{QStringLiteral("EMPRESA"), double(settings.company)}});

    return connection;
}

HostConnection::HostConnection(const Settings &settings)
{
    const int language = settings.language;
    // The driver that opens the database the settings name (registered by the program: see
    // main.cpp); none opens a file that is not there.
    const std::shared_ptr<db::Driver> driver = db::DriverRegistry::forServer(settings.databaseFile);
    const bool onServer = driver && driver->reachesServer();
    if (!driver || (!onServer && !QFileInfo(settings.databaseFile).isFile()))
        throw core::Error(databaseNotFoundMessage(settings.databaseFile, language));
    if (onServer && uriCarriesPassword(settings.databaseFile))
        throw core::Error(passwordInUriMessage(language));
    const QString user = settings.user.trimmed().toUpper();
    if (user.isEmpty())
        throw core::Error(inLanguage(language, QStringLiteral("Informe o usuário do ERP."),
                                     QStringLiteral("Informe el usuario del ERP."),
                                     QStringLiteral("Give the ERP user.")));

    db::DriverRegistry::setAlias(QStringLiteral("ORACLE"), driver->name());
    std::unique_ptr<db::Connection> first = openPrepared(settings);
    ReconnectingConnection::Opener reopen;
    if (settings.reconnect)
        reopen = [settings] { return openPrepared(settings); };
    m_connection = std::make_shared<ReconnectingConnection>(std::move(first), std::move(reopen), language);
    m_handle = db::Session::defaultSession().registerConnection(m_connection);
}

HostConnection::~HostConnection()
{
    if (!m_handle)
        return;
    try {
        db::Session::defaultSession().unregisterConnection(m_handle);
    } catch (const db::DatabaseError &) {
        // already gone: nothing is left to release
    }
}

QList<QPair<QString, QString>> HostConnection::sessionParameters(const Settings &settings, int language)
{
    QList<QPair<QString, QString>> parameters = {
        {QStringLiteral("LANGUAGE"), QString::number(language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(settings.company)},
        {QStringLiteral("SERVER NAME"), settings.databaseFile},
        {QStringLiteral("USER NAME"), settings.user.trimmed().toUpper()},
    };
    // On a server the rows travel as a statement's values, which a server that logs statements
    // with their parameters writes into its log: the role password stays in this process. The
    // module works on this session, whose role is enabled already.
    if (const QString password = db::rolePasswordText(settings.rolePassword);
        !password.isEmpty() && opensFile(settings.databaseFile))
        parameters.append({QStringLiteral("ROLE PASSWORD"), password});
    return parameters;
}

void HostConnection::writeSessionParameters(const QList<QPair<QString, QString>> &parameters)
{
    int position = 0;
    for (const auto &[name, value] : parameters) {
        m_connection->execute(QStringLiteral("insert into kavra.kavra_session (name, n_value, c_value) "
                                             "values (:name, :n_value, :c_value)"),
                              {{QStringLiteral("NAME"), QString(QStringLiteral("*BDE*") + name)},
                               {QStringLiteral("N_VALUE"), ++position},
                               {QStringLiteral("C_VALUE"), value}});
    }
}

} // namespace host

namespace host {

db::Connection &HostConnection::connection() const
{
    return *m_connection;
}

void HostConnection::checkBeforeAction()
{
    m_connection->checkBeforeAction();
}

void HostConnection::setOnReconnected(std::function<void(const QString &)> tell)
{
    m_connection->onReconnected = std::move(tell);
}

void HostConnection::setIdleBeforeCheck(std::chrono::milliseconds idle)
{
    m_connection->setIdleBeforeCheck(idle);
}

int HostConnection::reconnections() const
{
    return m_connection->reconnections();
}

} // namespace host
