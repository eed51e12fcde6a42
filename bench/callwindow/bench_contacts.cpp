// The contacts and the phonebook search on a large data store (1,000,000 journal rows, 100,000
// contacts): the local search steps next to the bare LIKE scans over the same tables; the
// contacts dialog typed into key by key, with the time to the painted first screen and the
// longest event-loop stall, and keys typed into its list; the number keys recomputed by
// "TranslateNbrs" next to one bare UPDATE of every key, with the longest stall.
#include "BenchRun.h"
#include "JournalBenchData.h"
#include "JournalBenchEnv.h"
#include "ScriptedPrompter.h"
#include "callwindow/contacts/TDFKontakte.h"
#include "callwindow/grouped/GroupedRowsModel.h"
#include "data/PhonebookSearch.h"
#include "data/SqlText.h"
#include "data/TDMDbIsam.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

using namespace qvn;
using namespace qvn::bench;

namespace {

// Texts searched: a name, a number, a text found nowhere, one letter.
const char* const Texts[] = {"name1234", "0221", "zzz", "q"};

// The bare scans the search stands for: every row read and matched with LIKE '%text%'.
int bareSearch(const QString& text) {
    static const char* const sql[] = {
        "SELECT Datenursprung, Anrede, Titel, Name, Vorname, Arbeit, Mobil, Privat FROM Kontakte "
        "WHERE UPPER(Name) LIKE ?1 OR UPPER(Vorname) LIKE ?1 OR Arbeit LIKE ?1 OR Mobil LIKE ?1 "
        "OR Privat LIKE ?1",
        "SELECT DISTINCT Name, CASE WHEN Richtung = 'geh' THEN CalledID ELSE CallerID END FROM "
        "CallLog WHERE UPPER(Name) LIKE ?1 OR (CASE WHEN Richtung = 'geh' THEN CalledID ELSE "
        "CallerID END) LIKE ?1"};
    const QByteArray pattern = ('%' + text.toUpper() + '%').toUtf8();
    int rows = 0;
    for (const char* statement : sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(env().bare, statement, -1, &st, nullptr) != SQLITE_OK)
            qFatal("bare prepare: %s", sqlite3_errmsg(env().bare));
        sqlite3_bind_text(st, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
            ++rows;
        }
        sqlite3_finalize(st);
    }
    return rows;
}

void BareSearch(benchmark::State& state, QString text) {
    for (auto _ : state)
        state.counters["rows"] = bareSearch(text);
}

// Both local steps into Memory.Phonebook.
void LocalSearch(benchmark::State& state, QString text) {
    DbConnection& db = env().dm.Database();
    for (auto _ : state) {
        phonebook::SearchKontakte(db, text);
        phonebook::SearchCallLog(db, text);
        state.counters["rows"] = db.scalar("SELECT count(*) FROM Memory.Phonebook").toInt();
    }
}

// The searched texts find what the data set holds (the contact Name1234 and its ten
// followers Name12340 to Name12349, nothing for "zzz"), or no figure of them is printed.
void checkSearchHits() {
    DbConnection& db = env().dm.Database();
    const auto contactHits = [&](const QString& text) {
        phonebook::SearchKontakte(db, text);
        return db.scalar("SELECT count(*) FROM Memory.Phonebook").toInt();
    };
    const int expected = env().data.contacts > 12349 ? 11 : 1;
    if (env().data.contacts > 1234 && contactHits("name1234") != expected)
        qFatal("name1234 finds %d contacts instead of %d", contactHits("name1234"), expected);
    if (contactHits("zzz") != 0)
        qFatal("zzz finds contacts");
}

// The floor under any search that fills Memory.Phonebook: the hits of `text` copied once more,
// from memory into memory, without searching, reading the file or sorting.
void CopyHits(benchmark::State& state, QString text) {
    DbConnection& db = env().dm.Database();
    phonebook::SearchKontakte(db, text);
    phonebook::SearchCallLog(db, text);
    for (auto _ : state) {
        db.exec(QStringLiteral("DROP TABLE IF EXISTS Memory.Kopie"));
        db.exec(QStringLiteral("CREATE TABLE Memory.Kopie AS SELECT * FROM Memory.Phonebook"));
    }
    db.exec(QStringLiteral("DROP TABLE Memory.Kopie"));
}

// What the user waits for: the time to the first paint after the action, and the longest the
// event loop was blocked meanwhile (a timer that fires on every pass measures each pass).
struct Wait {
    double shownMs = 0;
    double longestStallMs = 0;
    bool timedOut = false; // the end never came: the figures are the time given up after
};

class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

constexpr qint64 GiveUpMs = 20'000;

Wait measure(const std::function<void()>& action, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    qint64 lastPass = 0;
    qint64 longest = 0;
    QTimer pass;
    QObject::connect(&pass, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastPass);
        lastPass = now;
    });
    pass.start(0);
    action();
    while (!done() && clock.elapsed() < GiveUpMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    Wait w;
    w.timedOut = !done();
    w.shownMs = double(clock.nsecsElapsed()) / 1e6;
    w.longestStallMs = double(std::max(longest, clock.nsecsElapsed() - lastPass)) / 1e6;
    return w;
}

struct Keystroke {
    QString text;
    Wait wait;
    int groups = 0;
};

// Posts a key as the window system delivers it.
void postKey(QWidget* to, QChar key) {
    QCoreApplication::postEvent(to,
                                new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(key)));
}

// The dialog typed into key by key: each keystroke posted as the window system delivers it,
// ended by the grid's first paint after the list read for the new text (groups and first rows)
// has arrived; the counts may still be on their way.
QList<Keystroke> typeIntoDialog(const QStringList& texts) {
    QList<Keystroke> out;
    TDFKontakte dialog(env().dm);
    dialog.show();
    PaintWatch watch;
    QTreeView* grid = dialog.cxGridKontakteDBTableView1;
    grid->viewport()->installEventFilter(&watch);
    // a paint counts only when it shows the list as it is now
    const auto changed = [&] {
        watch.painted = false;
    };
    QObject::connect(dialog.listModel(), &QAbstractItemModel::modelReset, changed);
    QObject::connect(dialog.listModel(), &QAbstractItemModel::rowsInserted, changed);
    for (const QString& text : texts) {
        dialog.EdiSuchen->clear();
        while (dialog.listModel()->isReading())
            QCoreApplication::processEvents();
        for (const QChar key : text) {
            Keystroke k;
            k.text = dialog.EdiSuchen->text() + key;
            watch.painted = false;
            k.wait = measure([&] { postKey(dialog.EdiSuchen, key); },
                             [&] {
                                 return watch.painted && dialog.EdiSuchen->text() == k.text &&
                                        dialog.listModel()->showsNewestQuery();
                             });
            k.groups = dialog.listModel()->groupCount();
            out << k;
        }
    }
    return out;
}

// Keys typed into the unfiltered list: each moves to the first name that begins with the text
// typed so far, read up to it when it lies beyond the rows read.
QList<Keystroke> typeIntoList(const QString& text) {
    QList<Keystroke> out;
    TDFKontakte dialog(env().dm);
    dialog.show();
    QTreeView* grid = dialog.cxGridKontakteDBTableView1;
    grid->setFocus();
    QCoreApplication::processEvents();
    QString typed;
    for (const QChar key : text) {
        Keystroke k;
        typed += key;
        k.text = typed;
        // found: the current row's name begins with the text typed so far
        const auto found = [&] {
            const QModelIndex at = grid->currentIndex();
            return at.isValid() && at.data().toString().startsWith(typed, Qt::CaseInsensitive);
        };
        k.wait = measure([&] { postKey(grid, key); }, found);
        k.groups = grid->currentIndex().row();
        out << k;
    }
    return out;
}

struct GermanJump {
    const char* typed;
    const char* found;
};

// Keys typed into the unfiltered list for names whose place only the German order knows: a few
// contacts added behind every "Name…" row (Ö sorts with the O's, past the N's), the last one at
// the list's end, so each jump reads the list up to it. The contacts are removed again.
QList<Keystroke> typeGermanJumps() {
    const GermanJump jumps[] = {{"oz", "Özdemir"}, {"zo", "Zöllner"}, {"ar", "Ärger"}};
    DbConnection& db = env().dm.Database();
    for (const GermanJump& j : jumps)
        db.exec("INSERT INTO Kontakte (Name, Arbeit, Datenursprung) VALUES (:n, '1', NULL)",
                {{"n", QString::fromUtf8(j.found)}});
    QList<Keystroke> out;
    {
        TDFKontakte dialog(env().dm);
        dialog.show();
        QTreeView* grid = dialog.cxGridKontakteDBTableView1;
        grid->setFocus();
        QCoreApplication::processEvents();
        for (const GermanJump& j : jumps) {
            QThread::msleep(QApplication::keyboardInputInterval() + 50); // a new typed text
            const QString typed = QString::fromUtf8(j.typed);
            const QString found = QString::fromUtf8(j.found);
            Keystroke k;
            k.text = typed;
            // the whole text posted at once: one jump, measured to the contact found
            k.wait = measure(
                [&] {
                    for (const QChar key : typed)
                        postKey(grid, key);
                },
                [&] { return dialog.DBEdiName->text() == found; });
            k.groups = grid->currentIndex().row();
            out << k;
        }
    }
    db.exec("DELETE FROM Kontakte WHERE Arbeit = '1' AND Name IN ('Özdemir', 'Zöllner', 'Ärger')");
    return out;
}

struct Translation {
    Wait wait;
    double bareMs = 0;
};

void clearKeys() {
    sqlite3_exec(env().bare, "UPDATE Kontakte SET ArbeitK = NULL, MobilK = NULL, PrivatK = NULL",
                 nullptr, nullptr, nullptr);
}

// "TranslateNbrs" over contacts whose keys an import left empty, next to one bare UPDATE.
Translation translate() {
    Translation t;
    clearKeys();
    QElapsedTimer clock;
    clock.start();
    sqlite3_exec(env().bare,
                 "UPDATE Kontakte SET ArbeitK = NORMALIZENUMBER(Arbeit), MobilK = "
                 "NORMALIZENUMBER(Mobil), PrivatK = NORMALIZENUMBER(Privat)",
                 nullptr, nullptr, nullptr);
    t.bareMs = double(clock.nsecsElapsed()) / 1e6;
    clearKeys();
    TDFKontakte dialog(env().dm);
    dialog.show();
    QCoreApplication::processEvents();
    bool finished = false;
    t.wait = measure(
        [&] {
            dialog.ButTranslateNbrs->click();
            finished = true;
        },
        [&] { return finished; });
    // a figure of a translation that left keys out measured less than the work
    const int keyed = env()
                          .dm.Database()
                          .scalar("SELECT count(*) FROM Kontakte WHERE ArbeitK IS NOT NULL")
                          .toInt();
    if (!t.wait.timedOut && keyed != env().data.contacts)
        qFatal("TranslateNbrs keyed %d of %d contacts", keyed, env().data.contacts);
    return t;
}

void printKeystroke(const Keystroke& k) {
    std::printf("%-10s %14.2f %10.2f %7d%s\n", qPrintable(k.text), k.wait.shownMs,
                k.wait.longestStallMs, k.groups, k.wait.timedOut ? "  (never came)" : "");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // each figure shows as soon as it is measured, also when written to a file
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    test::ScriptedPrompter messages;
    env();
    checkSearchHits();
    for (const char* text : Texts) {
        benchmark::RegisterBenchmark((std::string("BareSearch/") + text).c_str(), BareSearch,
                                     QString::fromUtf8(text))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("LocalSearch/") + text).c_str(), LocalSearch,
                                     QString::fromUtf8(text))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("CopyHits/") + text).c_str(), CopyHits,
                                     QString::fromUtf8(text))
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    return runWithRatios(messages, [](const FigureReporter& r) {
        std::printf("\nlocal search steps (goal <= 100 ms and >= 3x faster than the bare scans);\n"
                    "copy: the hits alone copied once more, the floor of any search; /copy: search "
                    "over copy\n");
        std::printf("%-10s %12s %12s %8s %10s %8s\n", "text", "search ms", "bare ms", "ratio",
                    "copy ms", "/copy");
        for (const char* text : Texts) {
            const double local = r.figure(std::string("LocalSearch/") + text);
            const double bare = r.figure(std::string("BareSearch/") + text);
            const double copy = r.figure(std::string("CopyHits/") + text);
            std::printf("%-10s %12.2f %12.2f %7.1fx %10.2f %7.1fx\n", text, local, bare,
                        bare / local, copy, local / copy);
        }
        std::printf("\ncontacts dialog, keystroke to painted first screen (goal <= 50 ms)\n");
        std::printf("%-10s %14s %10s %7s\n", "typed", "first screen", "stall ms", "groups");
        for (const Keystroke& k : typeIntoDialog({"name9", "mü", "0221", "zzz", "q"}))
            printKeystroke(k);
        std::printf("\nkeys typed into the list, key to the contact found (no goal set)\n");
        std::printf("%-10s %14s %10s %7s\n", "typed", "found", "stall ms", "row");
        for (const Keystroke& k : typeIntoList("name9999"))
            printKeystroke(k);
        std::printf("\ntyped jumps in German order over %d contacts, key to the contact found "
                    "(no goal set)\n",
                    env().data.contacts);
        std::printf("%-10s %14s %10s %7s\n", "typed", "found", "stall ms", "row");
        for (const Keystroke& k : typeGermanJumps())
            printKeystroke(k);
        const Translation t = translate();
        std::printf("\nTranslateNbrs over %d contacts (goal <= 2x the bare UPDATE)\n",
                    env().data.contacts);
        std::printf("%-16s %10.2f ms\n%-16s %10.2f ms\n%-16s %10.2fx\n%-16s %10.2f ms\n",
                    "TranslateNbrs", t.wait.shownMs, "bare UPDATE", t.bareMs, "ratio",
                    t.wait.shownMs / t.bareMs, "longest stall", t.wait.longestStallMs);
    });
}
