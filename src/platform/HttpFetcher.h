// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Downloads one address into a local file without blocking the window: the fetch runs on
// the event loop and reports once, through `finished`, when it has ended in any way. UI
// thread; one fetch at a time per fetcher.
#include <QString>
#include <QUrl>
#include <functional>

struct FetchResult {
    enum Status {
        Done,          // the body is in the file
        HttpError,     // the server answered with a status other than 2xx
        TooLarge,      // the body is longer than the limit; the file holds the first bytes
        TimedOut,      // no complete answer in time
        NetworkError,  // refused, unreachable, name not found, TLS failure...
        FileError,     // the local file could not be created or written
        Cancelled,     // cancel() was called
    };
    Status status = NetworkError;
    int httpStatus = 0;  // the final HTTP status, 0 when there was none
    QString message;     // the reason, for the user
};

class HttpFetcher {
public:
    using Finished = std::function<void(const FetchResult &)>;
    virtual ~HttpFetcher() = default;
    // GETs the address (following redirects that do not lower the security) and writes the
    // body into localFile, replacing it. A body of more than maxBytes bytes stops the fetch
    // with TooLarge. `finished` runs exactly once, possibly before this call returns.
    virtual void FetchUrlToFile(const QUrl &address, const QString &localFile, qint64 maxBytes,
                                Finished finished) = 0;
    // Ends a running fetch; its `finished` runs with Cancelled. Nothing when none runs.
    virtual void cancel() = 0;
};
