#pragma once

#include "service_error.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <utility>
#include <variant>

namespace mensurio {

struct Done
{
};

// The outcome of an asynchronous service call: a value, or the error that ended it.
template<typename T> class Result
{
public:
    Result(T value) : m_outcome(std::move(value)) { }
    Result(ServiceError error) : m_outcome(std::move(error)) { }

    bool ok() const { return std::holds_alternative<T>(m_outcome); }
    const T &value() const { return std::get<T>(m_outcome); }
    const ServiceError &error() const { return std::get<ServiceError>(m_outcome); }

private:
    std::variant<T, ServiceError> m_outcome;
};

template<typename T> using Completion = std::function<void(const Result<T> &)>;

// Runs done with the result soon, on the event loop, unless context is gone by then: a
// completion never runs inside the call that started it.
template<typename T> void completeLater(QObject *context, Completion<T> done, Result<T> result)
{
    QTimer::singleShot(0, context,
                       [done = std::move(done), result = std::move(result)] { done(result); });
}

} // namespace mensurio
