// The call list's first screen after a keystroke in the dial field, on a large journal: the
// windowed model next to the bare engine running the same filter, once for the first screen's
// rows and once for the whole filtered journal; then the real page typed into key by key, with
// the time from each keystroke to the painted first screen and the longest the event loop was
// blocked meanwhile, next to the bare engine's first screen for the same text; last, every
// group opened and the scroll bar dragged to the list's end, with the longest stall.
#include "BenchRun.h"
#include "JournalBenchData.h"
#include "JournalBenchEnv.h"
#include "ScriptedPrompter.h"
#include "callwindow/calllist/CallListColumns.h"
#include "callwindow/calllist/CallListModel.h"
#include "callwindow/calllist/CallListPage.h"
#include "callwindow/calllist/CallListView.h"
#include "data/JournalSql.h"
#include "data/SqlFunctions.h"
#include "data/TDMDbIsam.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

using namespace qvn;
using namespace qvn::bench;

namespace {

// Rows a call list about 30 rows high shows.
constexpr int ScreenRows = 30;
const int ShownColumns[] = {calllistcolumns::Zeitpunkt, calllistcolumns::Rufnummer,
                            calllistcolumns::Name, calllistcolumns::Dauer};

// The same filter on the bare engine: the list's condition with its values bound by name,
// rows stepped through.
int bareFiltered(const QString& text, const char* limit) {
    const CallListFilter filter = CallListFilter::typing(text);
    const QByteArray sql =
        QByteArray("SELECT Zeitpunkt, rowid, Richtung, CallerID, CalledID, Name, Connect, Dauer, "
                   "KID, Notiz, DauerSek, CallID, Handle FROM CallLog WHERE CalledID IS NOT NULL "
                   "AND ") +
        filter.condition().toUtf8() + " ORDER BY Zeitpunkt DESC, rowid DESC " + limit;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(env().bare, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        qFatal("bare prepare: %s", sqlite3_errmsg(env().bare));
    const QVariantMap params = filter.params();
    for (auto p = params.cbegin(); p != params.cend(); ++p) {
        const QByteArray value = p.value().toString().toUtf8();
        sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, (':' + p.key()).toUtf8()),
                          value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_text(st, 3));
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

void BareFirstScreen(benchmark::State& state, QString text) {
    for (auto _ : state)
        state.counters["rows"] = bareFiltered(text, "LIMIT 30");
}

void BareWholeFilter(benchmark::State& state, QString text) {
    for (auto _ : state)
        state.counters["rows"] = bareFiltered(text, "");
}

// The model as the grid uses it: filter set, the newest group found and opened, the texts
// of the first screen's cells read.
void ModelFirstScreen(benchmark::State& state, QString text) {
    CallListModel model;
    model.setDatabase(&env().dm.Database());
    for (auto _ : state) {
        model.setFilter(CallListFilter::typing(text));
        model.fetchMore({});
        int rows = 0;
        if (model.rowCount() > 0) {
            const QModelIndex group = model.index(0, 0);
            model.fetchMore(group);
            rows = std::min(ScreenRows, model.rowCount(group));
            for (int r = 0; r < rows; ++r)
                for (int c : ShownColumns)
                    benchmark::DoNotOptimize(model.index(r, c, group).data());
        }
        state.counters["rows"] = rows;
    }
}

const char* const Keystrokes[] = {"5", "0221", "name12", "99123", "zzz"};

// The texts typed into the dial field, key by key.
const char* const TypedTexts[] = {"zzz", "q", "Müller", "Schmidt", "0221", "5"};

// The bare engine's first screen for a text, in ms.
double bareFirstScreenMs(const QString& text) {
    QElapsedTimer t;
    t.start();
    bareFiltered(text, "LIMIT 30");
    return double(t.nsecsElapsed()) / 1e6;
}

// What the user waits for after an action: the time until the list shows its result, and the
// longest the event loop was blocked meanwhile.
struct Wait {
    double shownMs = 0;
    double longestStallMs = 0;
};

// Runs `action`, then the event loop until `shown` holds. A timer that fires on every pass of
// the event loop measures the longest pass.
Wait measure(const std::function<void()>& action, const std::function<bool()>& shown) {
    QElapsedTimer clock;
    clock.start();
    action();
    qint64 lastPass = clock.nsecsElapsed();
    qint64 longest = lastPass;
    QTimer pass;
    QObject::connect(&pass, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastPass);
        lastPass = now;
    });
    pass.start(0);
    while (!shown() && clock.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    Wait w;
    w.shownMs = double(clock.nsecsElapsed()) / 1e6;
    w.longestStallMs = double(std::max(longest, clock.nsecsElapsed() - lastPass)) / 1e6;
    return w;
}

// The page as the call window holds it: the dial field above the list, its text the filter.
// Each keystroke is posted as the window system would deliver it; the grid's first paint after
// the list took the keystroke's text ends the keystroke.
class TypingRig : public QObject {
public:
    TypingRig() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&field);
        page = new CallListPage(env().dm);
        layout->addWidget(page);
        QObject::connect(&field, &QLineEdit::textChanged, page, &CallListPage::setTypingFilter);
        window.resize(700, ScreenRows * 22 + 80);
        window.show();
        page->view()->viewport()->installEventFilter(this);
        page->expandFirstGroup();
        settle();
    }

    struct Keystroke {
        QString text;
        Wait wait;
        int rows = 0;
    };

    Keystroke type(QChar key) {
        Keystroke k;
        k.text = field.text() + key;
        expected = k.text;
        painted = false;
        k.wait = measure(
            [&] {
                QCoreApplication::postEvent(
                    &field, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(key)));
            },
            [&] { return painted; });
        const QModelIndex first = page->model()->index(0, 0);
        k.rows = first.isValid() ? page->model()->rowCount(first) : 0;
        return k;
    }

    // Each group opened by itself, as a click on it does, until it is counted and its first
    // rows are shown; the slowest of them.
    Wait openEachGroup() {
        Wait slowest;
        const CallListModel& model = *page->model();
        for (int g = 0; g < model.rowCount(); ++g) {
            page->collapseAll();
            const Wait w = measure([&] { page->view()->expand(model.index(g, 0)); },
                                   [&] { return !page->reading(); });
            slowest.shownMs = std::max(slowest.shownMs, w.shownMs);
            slowest.longestStallMs = std::max(slowest.longestStallMs, w.longestStallMs);
        }
        return slowest;
    }

    // "Gruppen öffnen": every group opened, until all are counted and their first rows shown.
    Wait openAllGroups() {
        return measure([&] { clickGroupButton("TBALGruppenOeffnen"); },
                       [&] { return !page->reading(); });
    }

    // The scroll bar dragged to its end, until the rows there are painted.
    Wait scrollToEnd() {
        QScrollBar* bar = page->view()->verticalScrollBar();
        expected = page->model()->filter().text();
        return measure(
            [&] {
                painted = false;
                bar->setValue(bar->maximum());
            },
            [&] { return painted && !page->reading(); });
    }

    // Rows the list shows in all (group rows, calls and footers of open groups).
    int shownRows() const {
        const CallListModel& model = *page->model();
        int rows = model.rowCount();
        for (int g = 0; g < model.rowCount(); ++g)
            if (page->view()->isExpanded(model.index(g, 0)))
                rows += model.rowCount(model.index(g, 0));
        return rows;
    }

    void clear() {
        page->collapseAll();
        field.clear();
        settle();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // a paint of the list that shows the keystroke's text
        if (event->type() == QEvent::Paint && !page->searching() &&
            page->model()->filter().text() == expected)
            painted = true;
        return false;
    }

private:
    void settle() {
        QElapsedTimer clock;
        clock.start();
        while ((page->searching() || page->reading() || clock.elapsed() < 100) &&
               clock.elapsed() < 60'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        page->expandFirstGroup();
    }
    void clickGroupButton(const char* name) {
        page->findChild<QToolButton*>(QLatin1String(name))->click();
    }

    QWidget window;
    QLineEdit field;
    CallListPage* page = nullptr;
    QString expected;
    bool painted = false;
};

void printTyping() {
    std::printf("\ntyping into the dial field: keystroke to painted first screen (goal <= 50 ms), "
                "longest event-loop stall (goal <= 50 ms), bare engine's first screen\n");
    std::printf("%-10s %14s %10s %9s %6s %14s\n", "typed", "first screen", "stall ms", "bare ms",
                "rows", "screen/bare");
    TypingRig rig;
    for (const char* text : TypedTexts) {
        rig.clear();
        for (const QChar key : QString::fromUtf8(text)) {
            const TypingRig::Keystroke k = rig.type(key);
            const double bare = bareFirstScreenMs(k.text);
            std::printf("%-10s %14.2f %10.2f %9.2f %6d %14.3f\n", qPrintable(k.text),
                        k.wait.shownMs, k.wait.longestStallMs, bare, k.rows, k.wait.shownMs / bare);
        }
    }
    std::printf("\nopening groups and scrolling (goal: longest stall <= 50 ms)\n");
    std::printf("%-34s %10s %10s %8s\n", "action", "shown ms", "stall ms", "rows");
    for (const char* text : {"", "5"}) {
        rig.clear();
        for (const QChar key : QString::fromUtf8(text))
            rig.type(key);
        const QString filter = *text ? QStringLiteral(" (\"%1\")").arg(text) : QString();
        const Wait each = rig.openEachGroup();
        std::printf("%-34s %10.2f %10.2f %8s\n", qPrintable("open one group, slowest" + filter),
                    each.shownMs, each.longestStallMs, "");
        const Wait open = rig.openAllGroups();
        std::printf("%-34s %10.2f %10.2f %8d\n", qPrintable("open all groups" + filter),
                    open.shownMs, open.longestStallMs, rig.shownRows());
        const Wait end = rig.scrollToEnd();
        std::printf("%-34s %10.2f %10.2f %8d\n", qPrintable("scroll bar to the end" + filter),
                    end.shownMs, end.longestStallMs, rig.shownRows());
    }
}

void printRatios(const bench::FigureReporter& figures) {
    std::printf("\nfirst screen of the model read on the GUI thread\n");
    std::printf("%-8s %10s %10s %11s %9s %10s\n", "typed", "model ms", "bare30 ms", "bareall ms",
                "model/30", "model/all");
    const auto ms = [&](const std::string& name) {
        return figures.figure(name) / 1000.0;
    };
    for (const char* k : Keystrokes) {
        const std::string key = k;
        const double model = ms("Model/" + key);
        const double first = ms("BareFirstScreen/" + key),
                     all = ms("BareWhole/" + key + "/iterations:3");
        std::printf("%-8s %10.2f %10.2f %11.2f %9.2f %10.4f\n", k, model, first, all, model / first,
                    model / all);
    }
    printTyping();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qvn::test::ScriptedPrompter messages;
    benchmark::Initialize(&argc, argv);
    env();
    const auto unit = benchmark::kMicrosecond;
    for (const char* k : Keystrokes) {
        const std::string key = k;
        const QString text = QString::fromUtf8(k);
        benchmark::RegisterBenchmark(("Model/" + key).c_str(), ModelFirstScreen, text)->Unit(unit);
        benchmark::RegisterBenchmark(("BareFirstScreen/" + key).c_str(), BareFirstScreen, text)
            ->Unit(unit);
        benchmark::RegisterBenchmark(("BareWhole/" + key).c_str(), BareWholeFilter, text)
            ->Unit(unit)
            ->Iterations(3);
    }
    return bench::runWithRatios(messages, printRatios);
}
