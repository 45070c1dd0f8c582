// SPDX-License-Identifier: MIT
#include "openfailure.h"

#include "hostwording.h"

namespace host {

namespace {

QString restoreAdvice(const QString &database, int language)
{
    return inLanguage(
               language,
               QStringLiteral("Restaure a última cópia de segurança: com os programas que usam o banco "
                              "fechados, copie-a sobre %1 e apague %1-wal e %1-shm."),
               QStringLiteral("Restaure la última copia de seguridad: con los programas que usan la base "
                              "cerrados, cópiela sobre %1 y borre %1-wal y %1-shm."),
               QStringLiteral("Restore the last backup: with the programs that use the database closed, "
                              "copy it over %1 and delete %1-wal and %1-shm."))
        .arg(database);
}

// The refusals of a database file.
QString fileFailure(int code, const QString &database, int language)
{
    switch (code) {
    case 54:
        return inLanguage(
            language,
            QStringLiteral("O banco de dados %1 está ocupado: outro programa está gravando nele e "
                           "não terminou a tempo. Tente de novo em instantes."),
            QStringLiteral("La base de datos %1 está ocupada: otro programa está escribiendo en "
                           "ella y no terminó a tiempo. Inténtelo de nuevo en unos instantes."),
            QStringLiteral("The database %1 is busy: another program is writing to it and did not "
                           "finish in time. Try again in a moment."));
    case 4021:
        return inLanguage(
            language,
            QStringLiteral("O banco de dados %1 está bloqueado por outro programa, que o mantém só para si. "
                           "Feche esse programa (uma ferramenta de banco de dados esquecida aberta, por "
                           "exemplo) e tente de novo."),
            QStringLiteral("La base de datos %1 está bloqueada por otro programa, que la mantiene solo para "
                           "sí. Cierre ese programa (una herramienta de base de datos olvidada abierta, por "
                           "ejemplo) e inténtelo de nuevo."),
            QStringLiteral("The database %1 is locked by another program, which keeps it to itself. Close "
                           "that program (a database tool left open, for example) and try again."));
    case 16000:
        return inLanguage(
            language,
            QStringLiteral("O banco de dados %1 não pode ser gravado por este usuário (o arquivo ou a sua "
                           "pasta são só de leitura). Dê a este usuário permissão de gravação no arquivo e "
                           "na pasta, ou copie o banco para uma pasta sua."),
            QStringLiteral("Este usuario no puede escribir en la base de datos %1 (el archivo o su carpeta "
                           "son de solo lectura). Dé a este usuario permiso de escritura en el archivo y en "
                           "la carpeta, o copie la base a una carpeta suya."),
            QStringLiteral("This user cannot write to the database %1 (the file or its folder is read-only). "
                           "Give this user write permission on the file and the folder, or copy the "
                           "database to a folder of their own."));
    case 27047:
        return inLanguage(
                   language,
                   QStringLiteral("O arquivo %1 está incompleto: foi cortado (por uma cópia interrompida "
                                  "ou um disco cheio, por exemplo). "),
                   QStringLiteral("El archivo %1 está incompleto: fue cortado (por una copia "
                                  "interrumpida o un disco lleno, por ejemplo). "),
                   QStringLiteral("The file %1 is incomplete: it was cut short (by an interrupted copy "
                                  "or a full disk, for example). ")) +
               restoreAdvice(database, language);
    case 27048:
        return inLanguage(
            language,
            QStringLiteral("O arquivo %1 não é um banco de dados do ERP. Confira o nome informado "
                           "em --db, ou crie um banco com: erpdb init %1 --demo"),
            QStringLiteral("El archivo %1 no es una base de datos del ERP. Revise el nombre dado "
                           "en --db, o cree una base con: erpdb init %1 --demo"),
            QStringLiteral("The file %1 is not an ERP database. Check the name given with --db, "
                           "or create a database with: erpdb init %1 --demo"));
    case 201:
        return inLanguage(
            language,
            QStringLiteral("O arquivo %1 não é um banco de dados do ERP desta versão. Crie um com: "
                           "erpdb init ARQUIVO --demo"),
            QStringLiteral("El archivo %1 no es una base de datos del ERP de esta versión. Cree "
                           "una con: erpdb init ARCHIVO --demo"),
            QStringLiteral("The file %1 is not an ERP database of this version. Create one with: "
                           "erpdb init FILE --demo"));
    case 1578:
        return inLanguage(language, QStringLiteral("O banco de dados %1 está danificado. "),
                          QStringLiteral("La base de datos %1 está dañada. "),
                          QStringLiteral("The database %1 is damaged. ")) +
               restoreAdvice(database, language);
    default:
        return {};
    }
}

// The refusals of a PostgreSQL server, worded as those of a file: what happened, for whom and
// where, and what to do.
QString serverFailure(int code, const QString &database, const QString &user, int language)
{
    switch (code) {
    case 1017:
        return inLanguage(
                   language,
                   QStringLiteral("O servidor de %1 recusou a entrada do usuário %2: a senha não confere, ou "
                                  "%2 não tem um papel de login no servidor. A senha vem de PGPASSWORD, de "
                                  "~/.pgpass ou, na janela, da pergunta; confira-a, ou peça ao administrador "
                                  "que cadastre o usuário com: erpdb user URI %2 --company N --team ID:V"),
                   QStringLiteral("El servidor de %1 rechazó la entrada del usuario %2: la contraseña no "
                                  "coincide, o %2 no tiene un rol de inicio de sesión en el servidor. La "
                                  "contraseña viene de PGPASSWORD, de ~/.pgpass o, en la ventana, de la "
                                  "pregunta; revísela, o pida al administrador que registre al usuario con: "
                                  "erpdb user URI %2 --company N --team ID:V"),
                   QStringLiteral(
                       "The server of %1 refused the login of user %2: the password does not match, "
                       "or %2 has no login role on the server. The password comes from PGPASSWORD, "
                       "~/.pgpass or, in the window, the prompt; check it, or ask the administrator "
                       "to register the user with: erpdb user URI %2 --company N --team ID:V"))
            .arg(database, user);
    case 12541:
    case 12170:
        return inLanguage(
                   language,
                   QStringLiteral("O servidor de banco de dados de %1 não responde: ele não está no ar, "
                                  "ou o servidor ou a porta informados em --db estão errados. Confira o "
                                  "endereço e se o servidor está no ar, e tente de novo."),
                   QStringLiteral("El servidor de base de datos de %1 no responde: no está en marcha, o "
                                  "el servidor o el puerto dados en --db son incorrectos. Revise la "
                                  "dirección y si el servidor está en marcha, e inténtelo de nuevo."),
                   QStringLiteral("The database server of %1 does not answer: it is not running, or the "
                                  "server or port given with --db is wrong. Check the address and "
                                  "whether the server is running, and try again."))
            .arg(database);
    case 12154:
        return inLanguage(
                   language,
                   QStringLiteral("O banco de dados de %1 não existe no servidor, ou a URI não pode ser "
                                  "lida. Confira a URI informada em --db, ou crie o banco com: erpdb "
                                  "init URI --demo"),
                   QStringLiteral("La base de datos de %1 no existe en el servidor, o la URI no se puede "
                                  "leer. Revise la URI dada en --db, o cree la base con: erpdb init URI "
                                  "--demo"),
                   QStringLiteral("The database of %1 does not exist on the server, or the URI cannot be "
                                  "read. Check the URI given with --db, or create the database with: "
                                  "erpdb init URI --demo"))
            .arg(database);
    case 1031:
        return inLanguage(
                   language,
                   QStringLiteral("O usuário %2 entrou no servidor de %1 mas não tem permissão no banco "
                                  "do ERP. Peça ao administrador que o cadastre com: erpdb user URI %2 "
                                  "--company N --team ID:V"),
                   QStringLiteral("El usuario %2 entró en el servidor de %1 pero no tiene permiso en la "
                                  "base del ERP. Pida al administrador que lo registre con: erpdb user "
                                  "URI %2 --company N --team ID:V"),
                   QStringLiteral("User %2 logged in to the server of %1 but has no rights on the ERP "
                                  "database. Ask the administrator to register them with: erpdb user "
                                  "URI %2 --company N --team ID:V"))
            .arg(database, user);
    case 1033:
    case 1034:
    case 1089:
        return inLanguage(
                   language,
                   QStringLiteral("O servidor de %1 está sendo iniciado ou desligado. Tente de novo em "
                                  "instantes."),
                   QStringLiteral("El servidor de %1 se está iniciando o apagando. Inténtelo de nuevo en "
                                  "unos instantes."),
                   QStringLiteral("The server of %1 is starting up or shutting down. Try again in a "
                                  "moment."))
            .arg(database);
    case 3113:
    case 3114:
        return inLanguage(
                   language,
                   QStringLiteral("A conexão com o servidor de %1 caiu antes de a sessão abrir. Confira "
                                  "se o servidor está no ar e tente de novo."),
                   QStringLiteral("La conexión con el servidor de %1 se cortó antes de abrir la sesión. "
                                  "Revise si el servidor está en marcha e inténtelo de nuevo."),
                   QStringLiteral("The connection to the server of %1 broke before the session opened. "
                                  "Check that the server is running and try again."))
            .arg(database);
    default:
        return {};
    }
}

} // namespace

QString openFailureMessage(const db::DatabaseError &error, const QString &database, int language,
                           const QString &user)
{
    const bool onServer = database.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
                          database.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
    QString text = onServer ? serverFailure(error.code(), database, user.trimmed().toUpper(), language)
                            : fileFailure(error.code(), database, language);
    if (text.isEmpty())
        return error.message();
    if (!onServer)
        text = text.arg(database);
    return text + QStringLiteral(" (ORA-%1)").arg(error.code(), 5, 10, QLatin1Char('0'));
}

QString databaseNotFoundMessage(const QString &database, int language)
{
    return inLanguage(language,
                      QStringLiteral("Banco de dados não encontrado: %1. Crie um com: erpdb init %1 --demo"),
                      QStringLiteral("Base de datos no encontrada: %1. Cree una con: erpdb init %1 --demo"),
                      QStringLiteral("Database not found: %1. Create one with: erpdb init %1 --demo"))
        .arg(database);
}

QString unknownUserMessage(const QString &user, const QString &database, int language)
{
    return inLanguage(language,
                      QStringLiteral("Usuário %1 não cadastrado em %2. Cadastre-o com: erpdb user %2 %1"),
                      QStringLiteral("Usuario %1 no registrado en %2. Regístrelo con: erpdb user %2 %1"),
                      QStringLiteral("User %1 is not registered in %2. Register them with: erpdb user %2 %1"))
        .arg(user, database);
}

QString passwordInUriMessage(int language)
{
    return inLanguage(
        language,
        QStringLiteral("A URI informada em --db traz uma senha, que qualquer um que a veja leria. "
                       "Tire a senha da URI e informe-a em PGPASSWORD, em ~/.pgpass ou, na "
                       "janela, na pergunta."),
        QStringLiteral("La URI dada en --db lleva una contraseña, que cualquiera que la vea "
                       "leería. Quite la contraseña de la URI y désela en PGPASSWORD, en "
                       "~/.pgpass o, en la ventana, en la pregunta."),
        QStringLiteral("The URI given with --db carries a password, which anyone who sees it "
                       "would read. Remove the password from the URI and give it in PGPASSWORD, "
                       "~/.pgpass or, in the window, at the prompt."));
}

QString roleRefusedMessage(int code, int language)
{
    const QString codeText =
        code > 0 ? QStringLiteral(" (ORA-%1)").arg(code, 5, 10, QLatin1Char('0')) : QString();
    // ORA-01924: the role was never granted to this user (or does not exist).
    if (code == 1924)
        return inLanguage(
                   language,
                   QStringLiteral("O servidor recusou o papel KAVRA_USER: o papel não foi concedido a este "
                                  "usuário. Peça ao administrador que o cadastre com erpdb user."),
                   QStringLiteral("El servidor rechazó el rol KAVRA_USER: el rol no fue concedido a este "
                                  "usuario. Pida al administrador que lo registre con erpdb user."),
                   QStringLiteral("The server refused the role KAVRA_USER: the role was not granted to "
                                  "this user. Ask the administrator to register them with erpdb user.")) +
               codeText;
    // ORA-16000: a hot standby, where only the role's members may set it.
    if (code == 16000)
        return inLanguage(
                   language,
                   QStringLiteral(
                       "O servidor é uma réplica somente para leitura, onde o papel KAVRA_USER só "
                       "vale para os usuários que o administrador fez membros dele no servidor "
                       "principal. Peça isso ao administrador ou conecte-se ao servidor principal."),
                   QStringLiteral("El servidor es una réplica de solo lectura, donde el rol KAVRA_USER solo "
                                  "vale para los usuarios que el administrador hizo miembros de él en el "
                                  "servidor principal. Pídaselo al administrador o conéctese al servidor "
                                  "principal."),
                   QStringLiteral("The server is a read-only standby, where the role KAVRA_USER only works "
                                  "for users the administrator made its members on the primary. Ask the "
                                  "administrator for that or connect to the primary.")) +
               codeText;
    return inLanguage(
               language,
               QStringLiteral("O servidor recusou o papel KAVRA_USER: a senha do papel não confere com a "
                              "que o administrador gravou com erpdb role-password. Confira a senha em "
                              "ERP_ROLE_PASSWORD ou --role-password-file."),
               QStringLiteral("El servidor rechazó el rol KAVRA_USER: la contraseña del rol no coincide "
                              "con la que el administrador guardó con erpdb role-password. Revise la "
                              "contraseña en ERP_ROLE_PASSWORD o --role-password-file."),
               QStringLiteral("The server refused the role KAVRA_USER: the role password does not match "
                              "the one the administrator stored with erpdb role-password. Check the "
                              "password in ERP_ROLE_PASSWORD or --role-password-file.")) +
           codeText;
}

QString rolePasswordQuoteMessage(int language)
{
    return inLanguage(
        language,
        QStringLiteral("A senha do papel KAVRA_USER não pode conter aspas duplas (\"), e erpdb "
                       "role-password não grava uma senha assim. Confira a senha em "
                       "ERP_ROLE_PASSWORD ou --role-password-file."),
        QStringLiteral("La contraseña del rol KAVRA_USER no puede contener comillas dobles (\"), "
                       "y erpdb role-password no guarda una contraseña así. Revise la contraseña "
                       "en ERP_ROLE_PASSWORD o --role-password-file."),
        QStringLiteral("The password of the role KAVRA_USER cannot contain double quotes (\"), "
                       "and erpdb role-password stores no such password. Check the password in "
                       "ERP_ROLE_PASSWORD or --role-password-file."));
}

} // namespace host
