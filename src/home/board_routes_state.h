// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QString>

#include <vector>

class CardDispatch;

// The "Printers and boards" screen: one row per printer the print service
// lists (and one for each route whose printer it does not list), each with
// the boards it serves, the fallback choice, its busy mark, its lasting
// problem and what another route takes first. The screen only binds to it;
// edits are stored at once in the preferences, as the shell commands store
// theirs, and either shows in the other.
class BoardRoutesState : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Why the stored routes could not all be read (red on the screen).
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        UrlRole,
        BoardsRole, // as stored, or as typed while it cannot be read
        BoardsErrorRole, // why the typed boards cannot be read
        FallbackRole,
        HasRouteRole,
        IsDefaultRole, // the chosen printer
        BusyRole,
        ProblemRole,
        OverlapRole, // "Board 8 also goes to …: the first route takes it"
        ListedRole,
    };

    explicit BoardRoutesState(CardDispatch& printers, QObject* parent = nullptr);

    int count() const { return int(m_rows.size()); }
    QString problem() const;

    // The boards typed for the printer of `row`: stored when they can be
    // read (an empty text ends the route), else kept with the reason.
    Q_INVOKABLE void setBoards(int row, const QString& text);
    Q_INVOKABLE void setFallback(int row, bool fallback);

    // The text shown when `later`'s boards `taken` are taken by `earlierName`'s
    // route first.
    static QString overlapText(const QString& taken, const QString& earlierName);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();
    void problemChanged();

private:
    struct Row
    {
        QString name;
        QString url;
        QString boards;
        QString boardsError;
        bool fallback = false;
        bool hasRoute = false;
        bool isDefault = false;
        bool busy = false;
        QString problem;
        QString overlap;
        bool listed = true;
    };
    std::vector<Row> build() const;
    void refresh();

    CardDispatch& m_printers;
    std::vector<Row> m_rows;
    // Text typed that could not be read, by printer URL, until it is
    // replaced or the route changes elsewhere.
    QHash<QString, QPair<QString, QString>> m_drafts; // text, reason
};
