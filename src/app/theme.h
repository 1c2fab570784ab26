#pragma once

#include "app/theme_scheme.h"

#include <QColor>
#include <QQmlPropertyMap>

class QQmlContext;

// The colour roles of the station's scheme as QML sees them: `Theme.primary`,
// `Theme.onSurface`, ... (one property per role, plus `seed`). Read-only: QML
// cannot overwrite a role.
class Theme : public QQmlPropertyMap {
    Q_OBJECT
public:
    explicit Theme(const ThemeScheme::Scheme& scheme, QObject* parent = nullptr);

    // The light scheme from the station's deep-purple seed.
    static const ThemeScheme::Scheme& stationScheme();

    QColor color(const QString& role) const { return value(role).value<QColor>(); }

    // Makes this theme the `Theme` that every QML file of `context` reads.
    void exposeTo(QQmlContext* context);

protected:
    QVariant updateValue(const QString& key, const QVariant& input) override;
};
