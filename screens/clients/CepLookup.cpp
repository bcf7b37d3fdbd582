/*
 * Looks up a postal code in a JSON web service and turns the answer into address records. BuscaCep
 * reduces the code to its digits, sends one blocking GET request and sorts the outcome into found,
 * not found or no connection. A parsed body goes to InterpretaRespostaCep, which accepts a single
 * object or an array of objects and drops entries flagged as errors. A result starts as
 * SemConexao, so any path that sets nothing else reports a connection problem.
 */
#include "screens/clients/CepLookup.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {
EnderecoCep fromJson(const QJsonObject& o)
{
    EnderecoCep e;
    e.tipoLogradouro = o.value(QStringLiteral("tipo_logradouro")).toString();
    e.logradouro = o.value(QStringLiteral("logradouro")).toString();
    e.complemento = o.value(QStringLiteral("complemento")).toString();
    e.bairro = o.value(QStringLiteral("bairro")).toString();
    e.cidade = o.value(QStringLiteral("localidade")).toString();
    // Some answers name the city "localidade" and others "cidade"; the second key is read only
    // when the first is missing or empty.
    if (e.cidade.isEmpty()) e.cidade = o.value(QStringLiteral("cidade")).toString();
    e.uf = o.value(QStringLiteral("uf")).toString();
    return e;
}

bool isError(const QJsonObject& o)
{
    QJsonValue v = o.value(QStringLiteral("erro"));
    // The error flag may come as a JSON boolean or as the string "true"; either one marks the
    // entry as not an address.
    return v.toBool() || v.toString() == QLatin1String("true");
}
}

ResultadoCep InterpretaRespostaCep(const QByteArray& json)
{
    ResultadoCep r;
    QJsonParseError err;
    QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError) return r;   // SemConexao: the service answered nonsense
    // Once the body parses, the worst outcome is NaoEncontrado: an empty array, an error object or
    // a bare value all end here.
    r.situacao = ResultadoCep::NaoEncontrado;
    QList<QJsonObject> objs;
    if (doc.isArray())
        for (const auto& v : doc.array()) objs << v.toObject();
    else if (doc.isObject())
        objs << doc.object();
    for (const auto& o : objs)
        if (!isError(o) && !o.isEmpty()) r.enderecos << fromJson(o);
    if (!r.enderecos.isEmpty()) r.situacao = ResultadoCep::Encontrado;
    return r;
}

ResultadoCep BuscaCep(const QString& cep, const QString& urlPattern, int timeoutMs)
{
    QString digits;
    for (QChar c : cep)
        if (c.isDigit()) digits += c;
    ResultadoCep result;
    // "12345-678" keeps eight digits and goes on; "1234-567" keeps seven and returns NaoEncontrado
    // without any request being sent.
    if (digits.size() != 8) {
        result.situacao = ResultadoCep::NaoEncontrado;
        return result;
    }
    QNetworkAccessManager nam;
    QNetworkRequest req(QUrl(urlPattern.arg(digits)));
    req.setTransferTimeout(timeoutMs);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QNetworkReply* reply = nam.get(req);
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    // The guard fires 500 ms after the transfer timeout and aborts the reply if the transfer
    // timeout has not ended it; the abort also emits finished, so the loop below always stops.
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    guard.start(timeoutMs + 500);
    // Excluding user input keeps the window painting while clicks and keys are ignored until the
    // reply ends.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();

    int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QByteArray body = reply->readAll();
    QNetworkReply::NetworkError netErr = reply->error();
    reply->deleteLater();
    // The service answers 400 for a malformed code: that is "not found", not a connection problem.
    if (status == 400 || status == 404) {
        result.situacao = ResultadoCep::NaoEncontrado;
        return result;
    }
    // A network error or any status outside 2xx other than 400 and 404 leaves the default
    // SemConexao.
    if (netErr != QNetworkReply::NoError || status < 200 || status >= 300) return result;
    return InterpretaRespostaCep(body);
}
