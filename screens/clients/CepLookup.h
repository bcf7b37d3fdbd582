#pragma once
#include <QList>
#include <QString>

// Looks a postal code up in a ViaCEP-style JSON web service. The address is a
// pattern with %1 for the eight digits; the default one is the public service,
// and the configuration file may name another ([CEP] URL=...).
struct EnderecoCep {
    QString tipoLogradouro;
    QString logradouro;
    QString complemento;
    QString bairro;
    QString cidade;
    QString uf;
};

struct ResultadoCep {
    enum Situacao { Encontrado, NaoEncontrado, SemConexao } situacao = SemConexao;
    QList<EnderecoCep> enderecos;
};

inline const char* const kUrlCepPadrao = "https://viacep.com.br/ws/%1/json/";

// Blocks with a busy cursor (the window keeps painting) for at most timeoutMs.
ResultadoCep BuscaCep(const QString& cep, const QString& urlPattern = QString::fromLatin1(kUrlCepPadrao),
                      int timeoutMs = 6000);
// Parses one answer of the service (exposed for tests).
ResultadoCep InterpretaRespostaCep(const QByteArray& json);
