// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "cups_server.h"

#include <QString>

#include <gtest/gtest.h>
#include <initializer_list>

// A suite whose tests share one private cupsd: starting the scheduler and
// adding cups-pdf queues takes seconds, far longer than one test. The suite's
// own SetUpTestSuite calls startCups with its queues; if they could not be
// made, every test fails in SetUp with the scheduler's own reason instead of
// printing into nothing.
class CupsSuite : public ::testing::Test
{
protected:
    struct Queue
    {
        QString name;
        QString info;
    };

    static void startCups(std::initializer_list<Queue> queues)
    {
        setupError.clear();
        cups = new CupsServer;
        if (!cups->start()) {
            setupError = cups->error();
            return;
        }
        for (const Queue& queue : queues) {
            if (!cups->addPdfQueue(queue.name, queue.info)) {
                setupError = cups->error();
                return;
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete cups;
        cups = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(setupError.isEmpty()) << qPrintable(setupError); }

    static inline CupsServer* cups = nullptr;
    static inline QString setupError;

    // For a test that starts a scheduler of its own (start() points
    // CUPS_SERVER at it): points it back at the suite's when the test ends.
    struct BackToSuiteScheduler
    {
        BackToSuiteScheduler() = default;
        BackToSuiteScheduler(const BackToSuiteScheduler&) = delete;
        BackToSuiteScheduler& operator=(const BackToSuiteScheduler&) = delete;
        ~BackToSuiteScheduler() { qputenv("CUPS_SERVER", cups->address().toUtf8()); }
    };
};
