#include "printers/printer_info.h"

namespace {

using Json = nlohmann::ordered_json;

const Json* entry(const Json& record, const char* key)
{
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void typeError(const char* key, const char* expected)
{
    throw PrinterRecordError(std::string("printer record: \"") + key + "\" is not " + expected);
}

std::optional<QString> optionalText(const Json& record, const char* key)
{
    const Json* value = entry(record, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        typeError(key, "a text");
    return QString::fromStdString(value->get<std::string>());
}

bool flag(const Json& record, const char* key, bool whenMissing)
{
    const Json* value = entry(record, key);
    if (!value)
        return whenMissing;
    if (!value->is_boolean())
        typeError(key, "a flag");
    return value->get<bool>();
}

Json textOrNull(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

} // namespace

PrinterInfo PrinterInfo::fromRecord(const Json& record)
{
    if (!record.is_object())
        throw PrinterRecordError("printer record is not an object");

    PrinterInfo info;
    const std::optional<QString> url = optionalText(record, "url");
    if (!url)
        throw PrinterRecordError("printer record has no \"url\"");
    info.url = *url;
    info.name = optionalText(record, "name").value_or(info.url);
    info.model = optionalText(record, "model");
    info.location = optionalText(record, "location");
    info.comment = optionalText(record, "comment");
    info.isDefault = flag(record, "default", false);
    info.isAvailable = flag(record, "available", true);
    return info;
}

Json PrinterInfo::toRecord() const
{
    return Json{
        {"url", url.toStdString()},         {"name", name.toStdString()},     {"model", textOrNull(model)},
        {"location", textOrNull(location)}, {"comment", textOrNull(comment)}, {"default", isDefault},
        {"available", isAvailable},
    };
}
