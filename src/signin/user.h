#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>
#include <stdexcept>

// The signed-in account as the service describes it.
struct User
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
public:
    qint64 id = 0;
    QString name;
    QString email;

    // Reads "id", "name", "email" in that order, without conversion: "id"
    // must be a JSON integer that fits in signed 64 bits, "name" and "email"
    // JSON strings. Anything else throws UserTypeError naming the member.
    static User fromJson(const nlohmann::ordered_json& object);

    // {"id":…, "name":…, "email":…}
    nlohmann::ordered_json toJson() const;

    bool operator==(const User&) const = default;
};

Q_DECLARE_METATYPE(User)

class UserTypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
