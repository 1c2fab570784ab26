// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>

#include <optional>
#include <utility>

// What a reader of outside data gives back: the value, or why there is none
// in words a person can act on. The domain layers return this where a
// failure is an ordinary answer (a record of the wrong shape, a game that is
// no game), so that the caller decides on the spot instead of catching an
// exception thrown a few lines further down. Exceptions stay for what no
// caller can plan for (memory running out in a library).
//
//     Result<User> user = User::read(json);
//     if (!user)
//         return fail(user.error());
//     use(*user);
template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value)
        : m_value(std::move(value))
    { }

    static Result failure(QString why)
    {
        Result r;
        r.m_error = std::move(why);
        return r;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T& operator*() const& { return *m_value; }
    T& operator*() & { return *m_value; }
    T&& operator*() && { return std::move(*m_value); }
    const T* operator->() const { return &*m_value; }
    T* operator->() { return &*m_value; }

    // Empty when ok().
    const QString& error() const { return m_error; }

    // The value as the older readers gave it: none, with `why` (when given)
    // set to the reason.
    std::optional<T> toOptional(QString* why = nullptr) &&
    {
        if (!ok() && why)
            *why = m_error;
        return std::move(m_value);
    }

private:
    Result() = default;

    std::optional<T> m_value;
    QString m_error;
};
