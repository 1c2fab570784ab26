#include "app/theme.h"

#include <QQmlContext>

Theme::Theme(const ThemeScheme::Scheme& scheme, QObject* parent)
    : QQmlPropertyMap(this, parent)
{
    insert(QStringLiteral("seed"), QColor::fromRgba(scheme.seed));
    for (const ThemeScheme::Role& role : scheme.roles)
        insert(QString::fromStdString(role.name), QColor::fromRgba(role.argb));
}

const ThemeScheme::Scheme& Theme::stationScheme()
{
    static const ThemeScheme::Scheme scheme = ThemeScheme::lightTonalSpot(ThemeScheme::StationSeed);
    return scheme;
}

void Theme::exposeTo(QQmlContext* context)
{
    context->setContextProperty(QStringLiteral("Theme"), this);
}

QVariant Theme::updateValue(const QString& key, const QVariant&)
{
    // The scheme is fixed for the life of the process.
    return value(key);
}
