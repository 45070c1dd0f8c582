// SPDX-License-Identifier: MIT
#include "errormessages.h"

namespace server {
namespace {

// Messages for the server errors a user of the ERP meets.
const KnownError messages[] = {
    {1, "Registro duplicado: já existe um registro com a mesma chave."},
    {40, "A operação passou do tempo máximo que o administrador do banco de dados definiu e foi "
         "cancelada. Restrinja o período ou os filtros, ou procure o administrador."},
    {54, "O registro está sendo alterado por outro usuário. Tente novamente em instantes."},
    {904, "Identificador inválido na instrução SQL. Informe o suporte do sistema."},
    {942, "Tabela ou visão inexistente no banco de dados. Informe o suporte do sistema."},
    {1017, "Usuário ou senha inválidos; acesso negado."},
    {1031, "Privilégios insuficientes para executar esta operação."},
    {1400, "Um campo obrigatório não foi informado."},
    {1476, "Divisão por zero."},
    {1722, "Número inválido: um valor informado não pôde ser convertido em número."},
    {1756, "Texto entre aspas não foi terminado corretamente."},
    {1843, "Mês inválido na data informada."},
    {1847, "O dia informado deve estar entre 1 e o último dia do mês."},
    {1858, "Data inválida: foi encontrado um caractere não numérico onde se esperava um número."},
    {1861, "Data inválida: o texto não corresponde ao formato esperado."},
    {1979, "Senha inválida ou ausente para o papel do banco de dados."},
    {2291, "Registro relacionado não encontrado (chave estrangeira)."},
    {2292, "Não é possível excluir: existem registros dependentes deste."},
    {3113, "A conexão com o banco de dados foi perdida. Entre novamente no sistema."},
    {3114, "Não há conexão com o banco de dados. Entre novamente no sistema."},
    {28000, "O papel do banco de dados está bloqueado para este usuário depois de várias senhas "
            "inválidas seguidas. Tente novamente mais tarde ou procure o administrador do banco de dados."},
    {12154, "Não foi possível localizar o banco de dados informado na conexão."},
    {12541, "O servidor de banco de dados não está disponível."},
    {16000,
     "Este servidor de banco de dados é uma réplica somente para leitura: a operação grava dados "
     "e precisa ser feita no servidor principal. Conecte-se ao servidor principal e repita a operação."},
};

} // namespace

std::span<const KnownError> knownErrorMessages()
{
    return messages;
}

const char *knownErrorMessage(int oracleCode)
{
    for (const KnownError &known : messages)
        if (known.code == oracleCode)
            return known.message;
    return nullptr;
}

} // namespace server
