// SPDX-License-Identifier: MIT
#pragma once

#include "db/databaseerror.h"
#include "db/driver.h"
#include "db/query.h"

#include <atomic>
#include <chrono>
#include <thread>

// Opens `query` while another thread asks `connection` to cancel every 50 ms, as Cancelar
// asks again while a statement runs: the Oracle code the open failed with, 0 when it ran to
// its end.
inline int codeOfOpenWhileCancelled(db::Query &query, db::Connection &connection)
{
    std::atomic<bool> done = false;
    std::thread canceller([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            connection.cancel();
        }
    });
    int code = 0;
    try {
        query.open();
    } catch (const db::DatabaseError &e) {
        code = e.code();
    }
    done = true;
    canceller.join();
    return code;
}
