#include "app/theme.h"

Theme::Theme(const ThemeScheme::Scheme& scheme, QObject* parent)
    : QObject(parent)
{
    m_roles.insert(QStringLiteral("seed"), QColor::fromRgba(scheme.seed));
    for (const auto* list : {&scheme.roles, &scheme.custom})
        for (const ThemeScheme::Role& role : *list)
            m_roles.insert(QString::fromStdString(role.name), QColor::fromRgba(role.argb));
}

const ThemeScheme::Scheme& Theme::stationScheme()
{
    static const ThemeScheme::Scheme scheme = ThemeScheme::lightTonalSpot(ThemeScheme::StationSeed);
    return scheme;
}
