#pragma once

#include <QString>
#include <vector>

// The desk's work through the engine's own client, with nothing in between:
// the floor that the desk's figures are measured against, in the same run.
namespace RawDesk {

// A lend-shaped transaction on the filled database of dataDir: claim a free
// copy with a conditional update, insert its loan, commit; durable as the
// program makes it (SQLite: WAL, synchronous=FULL; a server: as it is set
// up). Through the SQLite library or libpq, with statements prepared once.
// Each lend is undone after it is timed.
class Lends {
public:
    explicit Lends(const QString& dataDir);
    ~Lends();
    Lends(const Lends&) = delete;
    Lends& operator=(const Lends&) = delete;

    // Times one lend of a copy near `copy` (a copy key that is free is taken).
    double lend(int copy);
    // Times one indexed lookup of a reader by card on the server: a round
    // trip; 0 on SQLite.
    double roundTrip(const QString& card);

private:
    struct Backend;
    Backend* m_backend;
};

// The round trips that this process's PostgreSQL connections (the program's
// own, made through Qt) make while one of these lives: the answers that end
// a request (ReadyForQuery), as libpq's trace of the protocol shows them.
class RoundTrips {
public:
    RoundTrips();
    ~RoundTrips();
    RoundTrips(const RoundTrips&) = delete;
    RoundTrips& operator=(const RoundTrips&) = delete;
    int count();

private:
    struct Traced;
    std::vector<Traced*> m_traced;
};

} // namespace RawDesk
