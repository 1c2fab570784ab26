// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/termination_signals.h"

#include <QSignalSpy>

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>

namespace {

bool hasDefaultAction(int number)
{
    struct sigaction current = {};
    ::sigaction(number, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

// A shutdown (SIGTERM), a logout (SIGHUP) or Ctrl-C (SIGINT) reaches the
// event loop as `received`, with its number, instead of ending the process;
// once the object is gone each ends the process again.
TEST(TerminationSignals, EachSignalArrivesOnTheEventLoopAndNothingElseHappens)
{
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        {
            TerminationSignals termination;
            ASSERT_TRUE(termination.isInstalled());
            EXPECT_FALSE(hasDefaultAction(number));
            QSignalSpy received(&termination, &TerminationSignals::received);
            ASSERT_EQ(::raise(number), 0);
            // Not from the handler: only once the loop runs.
            EXPECT_EQ(received.count(), 0);
            ASSERT_TRUE(received.wait(5000));
            ASSERT_EQ(received.count(), 1);
            EXPECT_EQ(received.at(0).at(0).toInt(), number);
        }
        EXPECT_TRUE(hasDefaultAction(number));
    }
}

// Only one may hold the signals; a second one says it does not.
TEST(TerminationSignals, ASecondOneIsNotInstalledAndLeavesTheFirstWorking)
{
    TerminationSignals first;
    ASSERT_TRUE(first.isInstalled());
    {
        TerminationSignals second;
        EXPECT_FALSE(second.isInstalled());
    }
    QSignalSpy received(&first, &TerminationSignals::received);
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(received.at(0).at(0).toInt(), SIGTERM);
}

} // namespace
