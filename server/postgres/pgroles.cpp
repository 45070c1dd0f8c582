// SPDX-License-Identifier: MIT
// The role password's check on PostgreSQL and the session's settings (see pgroles.h).
#include "pgroles.h"

namespace server::postgres {
namespace {

const char *const statements[] = {
    // Failures in a row of each login, and every guess that did not prove right, for the DBA:
    // SELECT * FROM "KAVRA"."FALHA_SENHA_PAPEL" ORDER BY "ID". No session reads either.
    R"(CREATE TABLE "KAVRA"."TENTATIVA_PAPEL" (
        "USUARIO" text PRIMARY KEY, "FALHAS" integer NOT NULL DEFAULT 0, "ULTIMA_FALHA" timestamptz))",
    R"(CREATE TABLE "KAVRA"."FALHA_SENHA_PAPEL" (
        "ID" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "MOMENTO" timestamptz NOT NULL,
        "USUARIO" text NOT NULL, "ENDERECO" text, "APLICACAO" text, "PID" integer NOT NULL,
        "FALHAS_SEGUIDAS" integer NOT NULL))",

    // A server parameter as a number (seconds, counts), or `padrao` when missing or not one.
    R"(CREATE FUNCTION "KAVRA"."PAPEL_PARAMETRO"(nome text, padrao numeric) RETURNS numeric
       LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
       SELECT coalesce((SELECT CASE WHEN trim(p."VALOR") ~ '^[0-9]+(\.[0-9]+)?$' THEN trim(p."VALOR")::numeric END
                          FROM "KAVRA"."PARAMETRO_SERVIDOR" p WHERE p."NOME" = nome), padrao)
       $$)",

    // HMAC-SHA256 (RFC 2104) and the byte-wise XOR it needs, in plain SQL: the check needs no
    // extension.
    R"(CREATE FUNCTION "KAVRA"."PAPEL_XOR"(a bytea, b bytea) RETURNS bytea
       LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE SET search_path = pg_catalog, pg_temp AS $$
       DECLARE
           r bytea := a;
       BEGIN
           IF length(a) <> length(b) THEN
               RETURN NULL;
           END IF;
           FOR i IN 0 .. length(a) - 1 LOOP
               r := set_byte(r, i, get_byte(a, i) # get_byte(b, i));
           END LOOP;
           RETURN r;
       END $$)",
    R"(CREATE FUNCTION "KAVRA"."PAPEL_HMAC"(chave bytea, mensagem bytea) RETURNS bytea
       LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE SET search_path = pg_catalog, pg_temp AS $$
       DECLARE
           k bytea := chave;
       BEGIN
           IF length(k) > 64 THEN
               k := sha256(k);
           END IF;
           k := k || decode(repeat('00', 64 - length(k)), 'hex');
           RETURN sha256("KAVRA"."PAPEL_XOR"(k, decode(repeat('5c', 64), 'hex'))
                         || sha256("KAVRA"."PAPEL_XOR"(k, decode(repeat('36', 64), 'hex')) || mensagem));
       END $$)",

    // 1. The challenge: a message for this session alone, in a temporary table of the
    //    session's that the administrator owns (the session's user can neither read nor
    //    write it, and it goes with the session).
    R"(CREATE FUNCTION "KAVRA"."PAPEL_DESAFIO"(papel text)
       RETURNS TABLE (sal text, iteracoes integer, mensagem text)
       LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
       BEGIN
           IF papel IS DISTINCT FROM 'KAVRA_USER' THEN
               RAISE EXCEPTION 'ORA-01919: role ''%'' does not exist', papel;
           END IF;
           IF to_regclass('pg_temp."DESAFIO_PAPEL"') IS NULL THEN
               CREATE TEMPORARY TABLE "DESAFIO_PAPEL" (
                   "MENSAGEM" text NOT NULL, "EMITIDO" timestamptz NOT NULL, "PROVA" text,
                   "TRANSACAO" xid8, "FALHA" bigint);
           END IF;
           DELETE FROM pg_temp."DESAFIO_PAPEL";
           mensagem := format('%s,%s,%s', papel, session_user,
                              replace(gen_random_uuid()::text || gen_random_uuid()::text, '-', ''));
           INSERT INTO pg_temp."DESAFIO_PAPEL" ("MENSAGEM", "EMITIDO") VALUES (mensagem, clock_timestamp());
           SELECT s."SAL", s."ITERACOES"::integer INTO sal, iteracoes
             FROM "KAVRA"."SENHA_PAPEL" s WHERE s."PAPEL" = papel;
           RETURN NEXT;
       END $$)",

    // 2. The proof, counted as a failure until step 3 shows it right.
    R"(CREATE FUNCTION "KAVRA"."PAPEL_PROVA"(papel text, prova text) RETURNS void
       LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
       DECLARE
           tentativas numeric := "KAVRA"."PAPEL_PARAMETRO"('SENHA_PAPEL_TENTATIVAS', 5);
           bloqueio interval := "KAVRA"."PAPEL_PARAMETRO"('SENHA_PAPEL_BLOQUEIO_SEGUNDOS', 900)
                                * interval '1 second';
           atraso numeric := "KAVRA"."PAPEL_PARAMETRO"('SENHA_PAPEL_ATRASO_SEGUNDOS', 1);
           emitido timestamptz;
           anterior text;
           falhas integer;
           ultima timestamptz;
           falha bigint;
       BEGIN
           IF papel IS DISTINCT FROM 'KAVRA_USER' THEN
               RAISE EXCEPTION 'ORA-01919: role ''%'' does not exist', papel;
           END IF;
           IF to_regclass('pg_temp."DESAFIO_PAPEL"') IS NOT NULL THEN
               SELECT d."EMITIDO", d."PROVA" INTO emitido, anterior FROM pg_temp."DESAFIO_PAPEL" d;
           END IF;
           IF emitido IS NULL OR anterior IS NOT NULL OR emitido < clock_timestamp() - interval '1 minute' THEN
               RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''KAVRA_USER''';
           END IF;
           IF NOT EXISTS (SELECT 1 FROM "KAVRA"."SENHA_PAPEL" s WHERE s."PAPEL" = papel) THEN
               -- No password: nothing to guess.
               UPDATE pg_temp."DESAFIO_PAPEL" SET "PROVA" = coalesce(prova, ''), "TRANSACAO" = pg_current_xact_id();
               RETURN;
           END IF;

           -- The wait comes before the guess counts: a cancelled wait guessed nothing.
           SELECT t."FALHAS", t."ULTIMA_FALHA" INTO falhas, ultima
             FROM "KAVRA"."TENTATIVA_PAPEL" t WHERE t."USUARIO" = session_user;
           IF falhas > 0 AND NOT (falhas >= tentativas AND ultima > clock_timestamp() - bloqueio) THEN
               PERFORM pg_sleep(least(atraso * falhas, 30));
           END IF;
           -- Sessions of one login guessing at once take their turns here, each seeing the
           -- others' counts.
           INSERT INTO "KAVRA"."TENTATIVA_PAPEL" ("USUARIO") VALUES (session_user) ON CONFLICT DO NOTHING;
           SELECT t."FALHAS", t."ULTIMA_FALHA" INTO falhas, ultima
             FROM "KAVRA"."TENTATIVA_PAPEL" t WHERE t."USUARIO" = session_user FOR UPDATE;
           IF falhas >= tentativas AND ultima > clock_timestamp() - bloqueio THEN
               RAISE LOG 'KAVRA_USER: login % locked out until % after % wrong role passwords in a row (from %, pid %)',
                   session_user, ultima + bloqueio, falhas, coalesce(inet_client_addr()::text, 'local'),
                   pg_backend_pid();
               RAISE EXCEPTION 'ORA-28000: the account is locked';
           END IF;
           UPDATE "KAVRA"."TENTATIVA_PAPEL" t SET "FALHAS" = t."FALHAS" + 1, "ULTIMA_FALHA" = clock_timestamp()
            WHERE t."USUARIO" = session_user;
           INSERT INTO "KAVRA"."FALHA_SENHA_PAPEL"
                  ("MOMENTO", "USUARIO", "ENDERECO", "APLICACAO", "PID", "FALHAS_SEGUIDAS")
           VALUES (clock_timestamp(), session_user, coalesce(inet_client_addr()::text, 'local'),
                   current_setting('application_name'), pg_backend_pid(), falhas + 1)
           RETURNING "ID" INTO falha;
           UPDATE pg_temp."DESAFIO_PAPEL"
              SET "PROVA" = coalesce(prova, ''), "TRANSACAO" = pg_current_xact_id(), "FALHA" = falha;
       END $$)",

    // 3. The verdict, and the role for the current transaction.
    R"(CREATE TABLE "KAVRA"."PAPEL_HABILITACAO" ("CONCEDIDO" boolean NOT NULL))",
    R"(CREATE FUNCTION "KAVRA"."PAPEL_HABILITACAO_ENCERRA"() RETURNS trigger LANGUAGE plpgsql
       SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
       BEGIN
           IF NEW."CONCEDIDO" THEN
               EXECUTE format('REVOKE %I FROM %I', 'KAVRA_USER', session_user);
           END IF;
           DELETE FROM "KAVRA"."PAPEL_HABILITACAO";
           RETURN NULL;
       END $$)",
    R"(CREATE CONSTRAINT TRIGGER "PAPEL_HABILITACAO_ENCERRA" AFTER INSERT ON "KAVRA"."PAPEL_HABILITACAO"
       DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION "KAVRA"."PAPEL_HABILITACAO_ENCERRA"())",
    R"(CREATE FUNCTION "KAVRA"."HABILITA_PAPEL"(papel text) RETURNS void LANGUAGE plpgsql
       SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
       DECLARE
           mensagem text;
           emitido timestamptz;
           prova text;
           transacao xid8;
           falha bigint;
           guardada text;
           chave bytea;
           membro boolean;
       BEGIN
           IF papel IS DISTINCT FROM 'KAVRA_USER' THEN
               RAISE EXCEPTION 'ORA-01919: role ''%'' does not exist', papel;
           END IF;
           IF to_regclass('pg_temp."DESAFIO_PAPEL"') IS NOT NULL THEN
               SELECT d."MENSAGEM", d."EMITIDO", d."PROVA", d."TRANSACAO", d."FALHA"
                 INTO mensagem, emitido, prova, transacao, falha FROM pg_temp."DESAFIO_PAPEL" d;
           END IF;
           -- Only a proof that an earlier transaction committed: its count stays, whatever
           -- becomes of this one.
           IF prova IS NULL OR pg_xact_status(transacao) IS DISTINCT FROM 'committed'
              OR emitido < clock_timestamp() - interval '1 minute' THEN
               RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''KAVRA_USER''';
           END IF;
           DELETE FROM pg_temp."DESAFIO_PAPEL";
           SELECT s."CHAVE" INTO guardada FROM "KAVRA"."SENHA_PAPEL" s WHERE s."PAPEL" = papel;
           IF guardada IS NOT NULL THEN
               IF prova ~ '^[0-9a-f]{64}$' THEN
                   chave := "KAVRA"."PAPEL_XOR"(decode(prova, 'hex'),
                                                "KAVRA"."PAPEL_HMAC"(decode(guardada, 'hex'),
                                                                     convert_to(mensagem, 'UTF8')));
               END IF;
               IF chave IS NULL OR encode(sha256(chave), 'hex') IS DISTINCT FROM guardada THEN
                   RAISE LOG 'KAVRA_USER: wrong role password from login % (from %, pid %; see KAVRA.FALHA_SENHA_PAPEL)',
                       session_user, coalesce(inet_client_addr()::text, 'local'), pg_backend_pid();
                   RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''KAVRA_USER''';
               END IF;
               UPDATE "KAVRA"."TENTATIVA_PAPEL" t SET "FALHAS" = 0 WHERE t."USUARIO" = session_user;
               DELETE FROM "KAVRA"."FALHA_SENHA_PAPEL" f WHERE f."ID" = falha;
           END IF;
           membro := pg_has_role(session_user, 'KAVRA_USER', 'MEMBER');
           IF NOT membro THEN
               EXECUTE format('GRANT %I TO %I', 'KAVRA_USER', session_user);
           END IF;
           INSERT INTO "KAVRA"."PAPEL_HABILITACAO" VALUES (NOT membro);
       END $$)",

    // The session's waits: for a lock (then ORA-00054) and for a statement (then ORA-00040).
    R"(CREATE FUNCTION "KAVRA"."AJUSTA_SESSAO"() RETURNS void LANGUAGE plpgsql VOLATILE
       SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
       DECLARE
           a record;
       BEGIN
           FOR a IN SELECT n.ajuste, n.nome, n.padrao, coalesce(nullif(trim(p."VALOR"), ''), n.padrao) AS valor
                      FROM (VALUES ('lock_timeout', 'LOCK_TIMEOUT', '10s'),
                                   ('statement_timeout', 'STATEMENT_TIMEOUT', '10min')) n(ajuste, nome, padrao)
                      LEFT JOIN "KAVRA"."PARAMETRO_SERVIDOR" p ON p."NOME" = n.nome LOOP
               BEGIN
                   PERFORM set_config(a.ajuste, a.valor, false);
               EXCEPTION WHEN invalid_parameter_value THEN
                   RAISE LOG 'KAVRA.PARAMETRO_SERVIDOR %: % is not a value of %; the session takes %',
                       a.nome, a.valor, a.ajuste, a.padrao;
                   PERFORM set_config(a.ajuste, a.padrao, false);
               END;
           END LOOP;
       END $$)",
};

const char *const numericComparisons[] = {"numeric_eq", "numeric_ne", "numeric_lt",
                                          "numeric_le", "numeric_gt", "numeric_ge"};

} // namespace

QStringList leakproofStatements()
{
    QStringList out;
    for (const char *function : numericComparisons)
        out << QStringLiteral("ALTER FUNCTION pg_catalog.%1(numeric, numeric) LEAKPROOF")
                   .arg(QLatin1String(function));
    return out;
}

QStringList roleStatements()
{
    QStringList out;
    for (const char *sql : statements)
        out << QString::fromUtf8(sql);
    return out;
}

} // namespace server::postgres
