// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The HTTP fetcher over Qt Network. A fetch that has not finished within the time limit
// (or receives nothing for that long) ends with TimedOut. UI thread.
#include "platform/HttpFetcher.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

class QNetworkReply;

class QtHttpFetcher final : public HttpFetcher {
public:
    explicit QtHttpFetcher(int timeoutMs = 20000);
    ~QtHttpFetcher() override;

    void FetchUrlToFile(const QUrl &address, const QString &localFile, qint64 maxBytes,
                        Finished finished) override;
    void cancel() override;

private:
    void readSome();
    void finish(const FetchResult &result);

    int m_timeoutMs;
    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    QFile m_file;
    QTimer m_deadline;
    qint64 m_maxBytes = 0;
    qint64 m_written = 0;
    bool m_stopping = false;
    FetchResult m_stopResult;
    Finished m_finished;
};
