// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/QtHttpFetcher.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <utility>

// Streams one HTTP answer into a local file and reports the outcome through a one-shot callback.
// Body data passes through readSome(), which enforces the size limit, and the reply's finished
// handler picks the result and hands it to finish(). Deadline, cancel, write error and size limit
// all end a fetch the same way: they set m_stopping and m_stopResult, then abort the reply. That
// order matters, because the finished handler reads both.
QtHttpFetcher::QtHttpFetcher(int timeoutMs) : m_timeoutMs(timeoutMs) {
    m_deadline.setSingleShot(true);
    QObject::connect(&m_deadline, &QTimer::timeout, [this] {
        m_stopping = true;
        m_stopResult = {FetchResult::TimedOut, 0, QStringLiteral("The server did not answer in time")};
        if (m_reply)
            m_reply->abort();
    });
}

QtHttpFetcher::~QtHttpFetcher() {
    // The callback is dropped and the signals are cut before abort(), whose finished signal would
    // otherwise run a handler on a half-destroyed object.
    m_finished = nullptr;
    if (m_reply) {
        m_reply->disconnect();
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void QtHttpFetcher::FetchUrlToFile(const QUrl &address, const QString &localFile, qint64 maxBytes,
                                   Finished finished) {
    m_finished = std::move(finished);
    m_maxBytes = maxBytes;
    m_written = 0;
    m_stopping = false;
    m_file.setFileName(localFile);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // On this path the callback runs before FetchUrlToFile returns.
        finish({FetchResult::FileError, 0, m_file.errorString()});
        return;
    }
    QNetworkRequest request(address);
    // "Sentrel/2.0", or the bare name when no version was set.
    QString agent = QCoreApplication::applicationName();
    if (!QCoreApplication::applicationVersion().isEmpty())
        agent += u'/' + QCoreApplication::applicationVersion();
    request.setHeader(QNetworkRequest::UserAgentHeader, agent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // This limits a stretch without data, while m_deadline limits the whole fetch, so a slow
    // trickle ends too.
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = m_manager.get(request);
    m_reply = reply;
    QObject::connect(reply, &QNetworkReply::readyRead, [this] { readSome(); });
    QObject::connect(reply, &QNetworkReply::finished, [this, reply] {
        // Picks up bytes that arrived with the end of the answer. It can still set m_stopping, so
        // it runs before the result is chosen.
        readSome();
        FetchResult r;
        r.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Checked first: our own abort() also gives OperationCanceledError and would otherwise be
        // reported as a timeout.
        if (m_stopping) {
            r = m_stopResult;
        } else if (reply->error() == QNetworkReply::OperationCanceledError) {
            // Qt's own transfer timeout ends the reply this way.
            r = {FetchResult::TimedOut, 0, QStringLiteral("The server did not answer in time")};
        } else if (r.httpStatus != 0 && (r.httpStatus < 200 || r.httpStatus > 299)) {
            // Qt reports an error for a status such as 404 as well, so the status is tested before
            // the general network error.
            r.status = FetchResult::HttpError;
            r.message = QStringLiteral("HTTP status %1").arg(r.httpStatus);
        } else if (reply->error() != QNetworkReply::NoError) {
            r.status = FetchResult::NetworkError;
            r.message = reply->errorString();
        } else {
            r.status = FetchResult::Done;
        }
        reply->deleteLater();
        finish(r);
    });
    m_deadline.start(m_timeoutMs);
}

void QtHttpFetcher::readSome() {
    if (!m_reply || m_stopping)
        return;
    // Only the body of the final answer reaches the file: a redirect's or an error page's
    // body is read and dropped.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray bytes = m_reply->readAll();
    if (status != 0 && (status < 200 || status > 299))
        return;
    // With a limit of 100 and 90 bytes written, a 30-byte chunk has room 10: ten bytes are kept,
    // then the fetch ends as TooLarge. An answer of exactly 100 bytes passes.
    const qint64 room = m_maxBytes - m_written;
    const QByteArray kept = bytes.left(std::max<qint64>(room, 0));
    if (!kept.isEmpty() && m_file.write(kept) != kept.size()) {
        m_stopping = true;
        m_stopResult = {FetchResult::FileError, 0, m_file.errorString()};
        m_reply->abort();
        return;
    }
    m_written += kept.size();
    if (bytes.size() > room) {
        m_stopping = true;
        m_stopResult = {FetchResult::TooLarge, status,
                        QStringLiteral("The answer is longer than %1 bytes").arg(m_maxBytes)};
        m_reply->abort();
    }
}

void QtHttpFetcher::cancel() {
    if (!m_reply)
        return;
    m_stopping = true;
    m_stopResult = {FetchResult::Cancelled, 0, QStringLiteral("Cancelled")};
    m_reply->abort();
}

void QtHttpFetcher::finish(const FetchResult &result) {
    m_deadline.stop();
    if (m_file.isOpen()) {
        if (!m_file.flush() && result.status == FetchResult::Done) {
            // Buffered data can fail as late as the flush, which turns Done into FileError. The
            // text is copied before close() can clear it.
            const QString why = m_file.errorString();
            m_file.close();
            m_reply = nullptr;
            if (auto f = std::exchange(m_finished, nullptr))
                f({FetchResult::FileError, 0, why});
            return;
        }
        m_file.close();
    }
    m_reply = nullptr;
    // The callback is moved out and m_reply cleared before the call, so it runs once and may start
    // another fetch.
    if (auto f = std::exchange(m_finished, nullptr))
        f(result);
}
