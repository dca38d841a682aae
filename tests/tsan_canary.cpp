// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
//
// A race planted on purpose, of the kind the reminder's threshold would have without its
// atomic: a worker and the main thread change one plain number. Built only with
// ThreadSanitizer, whose report on it shows that the options the tests run with still catch a
// race in the program's own data.
#include <QtGlobal>

#include <thread>

int main()
{
    qint64 threshold = 45;
    std::thread worker([&threshold] { threshold += 10; });
    threshold = 60;
    worker.join();
    return threshold == 0 ? 1 : 0;
}
