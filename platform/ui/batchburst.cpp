// SPDX-License-Identifier: MIT
#include "batchburst.h"

namespace ui {

namespace {

struct Request
{
    BatchBurst::By by = BatchBurst::None;
    BatchBurst::Begin begin;
    BatchBurst::Done done;
};

Request &request()
{
    static Request r;
    return r;
}

} // namespace

void BatchBurst::set(By by, Begin begin, Done done)
{
    request() = Request{by, std::move(begin), std::move(done)};
}

void BatchBurst::clear()
{
    request() = Request{};
}

BatchBurst::By BatchBurst::by()
{
    return request().begin ? request().by : None;
}

BatchBurst::Files BatchBurst::begin(const Part &part)
{
    return request().begin ? request().begin(part) : Files{};
}

void BatchBurst::done(const Part &part, const Outcome &outcome)
{
    if (request().done)
        request().done(part, outcome);
}

} // namespace ui
