// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/notice_queue.h"
#include "core/tone.h"
#include "home/connection_state.h"
#include "desk/other_stations_model.h"
#include "home/diagnostics_state.h"
#include "home/held_requests_state.h"
#include "home/history_list_model.h"
#include "home/history_state.h"
#include "home/home_state.h"
#include "home/interrupted_cards_state.h"
#include "home/station_status.h"
#include "home/stations_state.h"
#include "printers/printer_list_model.h"
#include "home/printer_state.h"
#include "signin/auth_check_state.h"
#include "signin/login_state.h"
#include "signin/user.h"

#include <QtQml/qqml.h>

// The state classes of the layers below as types of the Brindlecot.Station
// QML module. They are declared here rather than in their own headers so
// that the layers stay free of QML and the module's type registration, which
// only reads this library's metatypes, sees them. The pages never create
// them: `Station` (through the state factories) does.

struct AuthCheckStateType
{
    Q_GADGET
    QML_FOREIGN(AuthCheckState)
    QML_NAMED_ELEMENT(AuthCheckState)
    QML_UNCREATABLE("made by SignInStateFactory")
};

struct LoginStateType
{
    Q_GADGET
    QML_FOREIGN(LoginState)
    QML_NAMED_ELEMENT(LoginState)
    QML_UNCREATABLE("made by SignInStateFactory")
};

struct HomeStateType
{
    Q_GADGET
    QML_FOREIGN(HomeState)
    QML_NAMED_ELEMENT(HomeState)
    QML_UNCREATABLE("made by HomeStateFactory")
};

struct PrinterStateType
{
    Q_GADGET
    QML_FOREIGN(PrinterState)
    QML_NAMED_ELEMENT(PrinterState)
    QML_UNCREATABLE("part of a HomeState")
};

struct PrinterListModelType
{
    Q_GADGET
    QML_FOREIGN(PrinterListModel)
    QML_NAMED_ELEMENT(PrinterListModel)
    QML_UNCREATABLE("part of a PrinterState")
};

struct BoardRoutesStateType
{
    Q_GADGET
    QML_FOREIGN(BoardRoutesState)
    QML_NAMED_ELEMENT(BoardRoutesState)
    QML_UNCREATABLE("part of a PrinterState")
};

struct ConnectionStateType
{
    Q_GADGET
    QML_FOREIGN(ConnectionState)
    QML_NAMED_ELEMENT(ConnectionState)
    QML_UNCREATABLE("part of a HomeState")
};

// The signed-in account travels from the sign-in pages to the home page as
// a value: `user`.
struct DiagnosticsStateType
{
    Q_GADGET
    QML_FOREIGN(DiagnosticsState)
    QML_NAMED_ELEMENT(DiagnosticsState)
    QML_UNCREATABLE("part of a HomeState")
};

struct HistoryStateType
{
    Q_GADGET
    QML_FOREIGN(HistoryState)
    QML_NAMED_ELEMENT(HistoryState)
    QML_UNCREATABLE("part of a HomeState")
};

struct StationStatusType
{
    Q_GADGET
    QML_FOREIGN(StationStatus)
    QML_NAMED_ELEMENT(StationStatus)
    QML_UNCREATABLE("part of a HomeState")
};

struct InterruptedCardsStateType
{
    Q_GADGET
    QML_FOREIGN(InterruptedCardsState)
    QML_NAMED_ELEMENT(InterruptedCardsState)
    QML_UNCREATABLE("part of a HomeState")
};

struct HeldRequestsStateType
{
    Q_GADGET
    QML_FOREIGN(HeldRequestsState)
    QML_NAMED_ELEMENT(HeldRequestsState)
    QML_UNCREATABLE("part of a HomeState")
};

struct HistoryListModelType
{
    Q_GADGET
    QML_FOREIGN(HistoryListModel)
    QML_NAMED_ELEMENT(HistoryListModel)
    QML_UNCREATABLE("part of a HistoryState")
};

// A notice's or a history entry's tone, as `Theme`'s tone lookups take it.
namespace ToneForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(Tones)
QML_NAMED_ELEMENT(Tone)
} // namespace ToneForeign

struct UserType
{
    Q_GADGET
    QML_FOREIGN(User)
    QML_VALUE_TYPE(user)
};

struct StationsStateType
{
    Q_GADGET
    QML_FOREIGN(StationsState)
    QML_NAMED_ELEMENT(StationsState)
    QML_UNCREATABLE("part of a HomeState")
};

struct OtherStationsModelType
{
    Q_GADGET
    QML_FOREIGN(OtherStationsModel)
    QML_NAMED_ELEMENT(OtherStationsModel)
    QML_UNCREATABLE("part of a StationsState")
};
