#pragma once

#include "service_error.h"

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

} // namespace mensurio
