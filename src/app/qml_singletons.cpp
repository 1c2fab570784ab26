// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/qml_singletons.h"

#include "app/card_preview_provider.h"

#include <QQmlEngine>

namespace {

// The engine only borrows a singleton: without this it would delete the
// object that Station (or a test) still owns.
template <typename T> T* borrowed(T* object)
{
    if (object)
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

} // namespace

QmlSingletons::QmlSingletons(const Objects& objects, QObject* parent)
    : QObject(parent)
    , m_objects(objects)
{ }

void QmlSingletons::attach(QQmlEngine& engine, const Objects& objects)
{
    delete engine.findChild<QmlSingletons*>(QString(), Qt::FindDirectChildrenOnly);
    new QmlSingletons(objects, &engine);
    // The previews' pictures ("image://card/..."); the engine owns it.
    if (!engine.imageProvider(QStringLiteral("card")))
        engine.addImageProvider(QStringLiteral("card"), new CardPreviewProvider);
}

QmlSingletons::Objects QmlSingletons::of(QQmlEngine* engine)
{
    const auto* attached = engine ? engine->findChild<QmlSingletons*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return attached ? attached->m_objects : Objects();
}

Theme* ThemeSingleton::create(QQmlEngine* engine, QJSEngine*)
{
    return borrowed(QmlSingletons::of(engine).theme);
}

NoticeQueue* NoticesSingleton::create(QQmlEngine* engine, QJSEngine*)
{
    return borrowed(QmlSingletons::of(engine).notices);
}

SignInStateFactory* SignInStateFactorySingleton::create(QQmlEngine* engine, QJSEngine*)
{
    return borrowed(QmlSingletons::of(engine).signIn);
}

HomeStateFactory* HomeStateFactorySingleton::create(QQmlEngine* engine, QJSEngine*)
{
    return borrowed(QmlSingletons::of(engine).home);
}
