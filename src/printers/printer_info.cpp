// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "printers/printer_info.h"

namespace {

using Json = nlohmann::ordered_json;

// A null entry is treated like a missing one, which lets `read` take back the nulls that
// `toRecord` writes for absent texts. The pointer leads into `record` and lasts no longer than it
// does.
const Json* entry(const Json& record, const char* key)
{
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Reads the entries and keeps the first problem, in the order they are read.
class EntryReader
{
public:
    explicit EntryReader(const Json& record)
        : m_record(record)
    { }

    const std::optional<std::string>& problem() const { return m_problem; }

    // None has two meanings here, missing or of the wrong type; `problem` tells them apart.
    std::optional<QString> optionalText(const char* key)
    {
        const Json* value = entry(m_record, key);
        if (!value)
            return std::nullopt;
        if (!value->is_string()) {
            reject(key, "a text");
            return std::nullopt;
        }
        return QString::fromStdString(value->get<std::string>());
    }

    bool flag(const char* key, bool whenMissing)
    {
        const Json* value = entry(m_record, key);
        if (!value)
            return whenMissing;
        if (!value->is_boolean()) {
            reject(key, "a flag");
            // The default only fills the gap: the problem just noted makes `read` fail in the end.
            return whenMissing;
        }
        return value->get<bool>();
    }

private:
    void reject(const char* key, const char* expected)
    {
        // Later problems are dropped, so the message names the first bad entry in reading order.
        if (!m_problem)
            m_problem = std::string("printer record: \"") + key + "\" is not " + expected;
    }

    const Json& m_record;
    std::optional<std::string> m_problem;
};

Json textOrNull(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

} // namespace

Result<PrinterInfo> PrinterInfo::read(const Json& record)
{
    if (!record.is_object())
        return Result<PrinterInfo>::failure(QStringLiteral("printer record is not an object"));

    EntryReader entries(record);
    PrinterInfo info;
    const std::optional<QString> url = entries.optionalText("url");
    // Only a missing url ends the read here. One of the wrong type, such as 5, has left a problem,
    // and the check at the end reports it as not a text.
    if (!url && !entries.problem())
        return Result<PrinterInfo>::failure(QStringLiteral("printer record has no \"url\""));
    info.url = url.value_or(QString());
    // A printer without a name goes by its url, so the url has to be read first.
    info.name = entries.optionalText("name").value_or(info.url);
    info.model = entries.optionalText("model");
    info.location = entries.optionalText("location");
    info.comment = entries.optionalText("comment");
    info.isDefault = entries.flag("default", false);
    info.isAvailable = entries.flag("available", true);
    // One check after all the reads covers every entry, so a new entry must be read above this
    // line.
    if (entries.problem())
        return Result<PrinterInfo>::failure(QString::fromStdString(*entries.problem()));
    return info;
}

// Absent texts are written as null and not left out, so each record has the same keys. The names
// must match those in `read`.
Json PrinterInfo::toRecord() const
{
    return Json{
        {"url", url.toStdString()},         {"name", name.toStdString()},     {"model", textOrNull(model)},
        {"location", textOrNull(location)}, {"comment", textOrNull(comment)}, {"default", isDefault},
        {"available", isAvailable},
    };
}
