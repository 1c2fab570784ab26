// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "app/theme.h"
#include "core/notice_queue.h"
#include "home/home_state_factory.h"
#include "signin/sign_in_state_factory.h"

#include <QObject>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

// The objects that `Station` builds once, as the QML module's singletons
// (`Theme`, `Notices`, `SignInStateFactory`, `HomeStateFactory`). They are
// attached to one engine before it loads a file, and each singleton is
// looked up on the engine that asks for it: two engines (two tests in one
// process) never share them, and nothing is global.
class QmlSingletons : public QObject
{
    Q_OBJECT
public:
    struct Objects
    {
        Theme* theme = nullptr;
        NoticeQueue* notices = nullptr;
        SignInStateFactory* signIn = nullptr;
        HomeStateFactory* home = nullptr;
    };

    // The engine keeps `objects` (it does not own them; they must outlive it).
    static void attach(QQmlEngine& engine, const Objects& objects);
    // What `engine` was given; all null when nothing was attached.
    static Objects of(QQmlEngine* engine);

private:
    explicit QmlSingletons(const Objects& objects, QObject* parent);
    Objects m_objects;
};

struct ThemeSingleton
{
    Q_GADGET
    QML_FOREIGN(Theme)
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
public:
    static Theme* create(QQmlEngine* engine, QJSEngine*);
};

struct NoticesSingleton
{
    Q_GADGET
    QML_FOREIGN(NoticeQueue)
    QML_NAMED_ELEMENT(Notices)
    QML_SINGLETON
public:
    static NoticeQueue* create(QQmlEngine* engine, QJSEngine*);
};

struct SignInStateFactorySingleton
{
    Q_GADGET
    QML_FOREIGN(SignInStateFactory)
    QML_NAMED_ELEMENT(SignInStateFactory)
    QML_SINGLETON
public:
    static SignInStateFactory* create(QQmlEngine* engine, QJSEngine*);
};

struct HomeStateFactorySingleton
{
    Q_GADGET
    QML_FOREIGN(HomeStateFactory)
    QML_NAMED_ELEMENT(HomeStateFactory)
    QML_SINGLETON
public:
    static HomeStateFactory* create(QQmlEngine* engine, QJSEngine*);
};
