// SPDX-License-Identifier: GPL-3.0-or-later
// The sync as a user runs it (the built rolvane-db) against real servers on loopback: Radicale
// with a password, Xandikos without. Each test starts its own server in a throw-away folder.
#include "carddav/sync_engine.h"
#include "carddav/sync_lock.h"
#include "dav_server.h"
#include "support/test_book.h"
#include "support/tool_run.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <sys/stat.h>

using rolvane::carddav::SyncLock;
using rolvane::test::DavServer;
using rolvane::test::runTool;
using rolvane::test::TestBook;
using Run = rolvane::test::ToolRun;

namespace {

// Every field, line ends and empty against NULL aside, in name order.
const char* const kAllFields =
    "select group_concat(ifnull([First Name], '') || '|' || ifnull([Last Name], '') || '|' || "
    "ifnull(Ph1, '') || '|' || ifnull(Ph2, '') || '|' || ifnull(Ph3, '') || '|' || "
    "ifnull(Email, '') || '|' || ifnull(Bus, '') || '|' || ifnull(Fax, '') || '|' || "
    "replace(ifnull(Addy, ''), char(13), '') || '|' || ifnull(Comments, ''), char(10)) "
    "from (select * from Rolvane order by [Last Name], [First Name], Ph1)";

} // namespace

class TstCarddavSync : public QObject {
    Q_OBJECT
private slots:
    void init();
    void linkSyncAndForget_data() { servers(); }
    void linkSyncAndForget();
    void editsBothWaysKeepWhatTheBookCannotShow_data() { servers(); }
    void editsBothWaysKeepWhatTheBookCannotShow();
    void sameFieldConflictKeepsBothTexts_data() { servers(); }
    void sameFieldConflictKeepsBothTexts();
    void deleteAgainstEdit_data();
    void deleteAgainstEdit();
    void massDeleteGuardBothWays_data() { servers(); }
    void massDeleteGuardBothWays();
    void rowidReuseAndRejectedToken_data() { servers(); }
    void rowidReuseAndRejectedToken();
    void killedSyncsConverge_data() { servers(); }
    void killedSyncsConverge();
    void addForAProgram_data() { servers(); }
    void addForAProgram();

private:
    void servers();
    // Starts the server of the current data row; false (after QSKIP or QFAIL) when it cannot.
    bool startServer();
    Run tool(const QStringList& arguments) { return runTool(arguments, {}, home_->path()); }
    // Links `book` to the address book "Rolvane", made by the first call.
    void link(const TestBook& book, const QStringList& extra = {});
    Run sync(const TestBook& book, const QStringList& extra = {}) {
        return tool(QStringList{"sync", "--file", book.path()} + extra);
    }
    QUrl bookUrl(const TestBook& book) const {
        return QUrl(book.value("select [Url] from [Rolvane Sync Link]"));
    }

    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<DavServer> server_;
    bool created_ = false;
};

void TstCarddavSync::servers() {
    QTest::addColumn<int>("kind");
    QTest::newRow("radicale") << int(DavServer::Kind::Radicale);
    QTest::newRow("xandikos") << int(DavServer::Kind::Xandikos);
}

void TstCarddavSync::init() {
    home_ = std::make_unique<QTemporaryDir>();
    server_.reset();
    created_ = false;
}

bool TstCarddavSync::startServer() {
    QFETCH(int, kind);
    const auto k = DavServer::Kind(kind);
    if (const QString why = DavServer::missing(k); !why.isEmpty()) {
        QTest::qSkip(qPrintable(why), __FILE__, __LINE__);
        return false;
    }
    server_ = std::make_unique<DavServer>(k);
    if (!server_->start()) {
        QTest::qFail("the server did not start", __FILE__, __LINE__);
        return false;
    }
    return true;
}

void TstCarddavSync::link(const TestBook& book, const QStringList& extra) {
    QStringList args{"sync", "add", server_->url().toString(), "--file", book.path()};
    args << server_->credentials();
    args << (created_ ? QStringList{"--book", "Rolvane"} : QStringList{"--create", "Rolvane"});
    const Run r = tool(args + extra);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    created_ = true;
}

void TstCarddavSync::linkSyncAndForget() {
    if (!startServer())
        return;
    TestBook a;
    a.insert({{"First Name", "Émile"},
              {"Last Name", "Zola"},
              {"Ph1", "+33 1"},
              {"Ph2", "2,3;4"},
              {"Ph3", "5"},
              {"Email", "e@z.example"},
              {"Bus", "+33 6"},
              {"Fax", "+33 7"},
              {"Addy", "1 Rue X\nApt 2\r\n75001 Paris"},
              {"Comments", "a; b, c\\d\nline 2"},
              {"Last Update", "1/2/2024"}});
    a.insert({{"Last Name", "Only"}});
    a.insert({{"First Name", "Ann"}, {"Last Name", "Lee"}, {"Comments", "Title: not a label"}});

    // Refused before anything is asked of the server.
    const QString url = server_->url().toString();
    Run r = tool({"sync", "add", "http://test:secret@127.0.0.1:1/", "--file", a.path()});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!r.err.contains("secret"));
    QCOMPARE(tool({"sync", "add", "http://dav.example.org/", "--file", a.path()}).exitCode, 1);
    QCOMPARE(tool({"sync", "--file", a.path()}).exitCode, 1); // not linked
    if (!server_->user().isEmpty()) {
        r = tool({"sync", "add", url, "--user", "test", "--password-command", "echo wrong",
                  "--create", "Rolvane", "--file", a.path()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("user name or password"), qPrintable(r.err));
    }

    link(a);
    if (!server_->user().isEmpty()) {
        struct stat secrets {};
        const QByteArray file =
            QFile::encodeName(home_->path() + "/.config/rolvane/sync-passwords");
        QCOMPARE(::stat(file.constData(), &secrets), 0);
        QCOMPARE(secrets.st_mode & 0777, 0600u);
        QVERIFY(!a.value("select group_concat([Url] || [User]) from [Rolvane Sync Link]")
                     .contains("secret"));
    }
    r = sync(a);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains("3 sent"), qPrintable(r.out));
    QCOMPARE(server_->cards(bookUrl(a)).size(), 3);

    TestBook b, c;
    c.insert({{"Last Name", "Other"}});
    QCOMPARE(tool(QStringList{"sync", "add", url, "--book", "Nothing", "--file", b.path()} +
                  server_->credentials())
                 .exitCode,
             1);
    r = tool(QStringList{"sync", "add", url, "--book", "Rolvane", "--file", c.path()} +
             server_->credentials());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("--merge"), qPrintable(r.err));
    link(b);
    r = sync(b);
    QVERIFY2(r.out.contains("3 new here"), qPrintable(r.out + r.err));
    QCOMPARE(b.value(kAllFields), a.value(kAllFields));

    // Nothing bounces: both again, nothing sent or changed.
    for (const TestBook* book : {&a, &b}) {
        r = sync(*book);
        QVERIFY2(r.out.startsWith("0 new here, 0 changed here, 0 deleted here, 0 sent"),
                 qPrintable(r.out + r.err));
    }
    QVERIFY(tool({"sync", "status", "--file", a.path()}).out.contains("Last sync"));
    {
        // A sync with nothing to do asks one thing of the server.
        rolvane::carddav::SyncStore store;
        QVERIFY(store.open(a.path()).ok());
        std::optional<rolvane::carddav::Link> linked;
        QVERIFY(store.link(linked).ok() && linked);
        rolvane::carddav::HttpClient client(QUrl(linked->url), server_->user(), "secret");
        const auto summary = rolvane::carddav::runSync(store, client, *linked, {});
        QCOMPARE(summary.stop.words(), QString());
        QCOMPARE(client.requestCount(), 1);
    }
    {
        // One sync at a time: another holds the book's sync lock. That is no failure, so the
        // timer's unit is not marked failed.
        SyncLock running(a.path());
        QVERIFY(running.tryLock());
        r = sync(a);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains("already running"), qPrintable(r.out));
    }
    QCOMPARE(tool({"sync", "remove", "--file", a.path()}).exitCode, 0);
    QCOMPARE(a.count(), 3);
    a.insert({{"Last Name", "After"}}); // the triggers went with the link
    QVERIFY(tool({"sync", "status", "--file", a.path()}).err.contains("not linked"));
}

// `sync add --machine` as the window's dialog runs it: find, the lock, the merge it asks for.
void TstCarddavSync::addForAProgram() {
    if (!startServer())
        return;
    TestBook a, b;
    a.insert({{"Last Name", "Lee"}});
    link(a);
    QCOMPARE(sync(a).exitCode, 0);
    b.insert({{"Last Name", "Ek"}});
    const QStringList add =
        QStringList{"sync", "add", server_->url().toString(), "--file", b.path(), "--machine"} +
        server_->credentials();
    const auto lines = [](const Run& r) { return r.out.trimmed().split('\n'); };
    {
        SyncLock linking(b.path());
        QVERIFY(linking.tryLock());
        const Run r = tool(add + QStringList{"--find"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(lines(r).join('|').startsWith("result\tbusy\tThis book is being linked"),
                 qPrintable(r.out));
    }
    Run r = tool(add + QStringList{"--find"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // Xandikos has an address book of its own too.
    QVERIFY2(lines(r).contains("book\t" + bookUrl(a).toString() + "\t1\tRolvane"),
             qPrintable(r.out));
    QVERIFY2(lines(r).contains("here\t1"), qPrintable(r.out));
    QVERIFY2(lines(r).last().startsWith("result\tfound\t"), qPrintable(r.out));
    r = tool(add + QStringList{"--book", bookUrl(a).toString()});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(lines(r).mid(0, 1), QStringList{"contacts\t1\tcards\t1"});
    QVERIFY2(lines(r).last().startsWith("result\tmerge\t"), qPrintable(r.out));
    QCOMPARE(b.value("select count(*) from sqlite_schema where name = 'Rolvane Sync Link'"), "0");
    r = tool(add + QStringList{"--book", bookUrl(a).toString(), "--merge"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(lines(r).mid(0, 1), QStringList{"linked\tRolvane\t" + bookUrl(a).toString()});
    QVERIFY2(lines(r).last().startsWith("result\tdone\tLinked to"), qPrintable(r.out));
    QCOMPARE(bookUrl(b), bookUrl(a));
}

void TstCarddavSync::editsBothWaysKeepWhatTheBookCannotShow() {
    if (!startServer())
        return;
    TestBook a;
    link(a);
    QCOMPARE(sync(a).exitCode, 0);
    // Another device adds a card with what the book has no field for.
    const QByteArray rich = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-1\r\nFN:Jörg Müller\r\n"
                            "N:Müller;Jörg;;;\r\nTEL;TYPE=CELL:+49 170 1\r\n"
                            "EMAIL;TYPE=INTERNET:j@example.org\r\nitem1.X-ABLABEL:Partner\r\n"
                            "item1.X-ABRELATEDNAMES:Anna\r\nX-ROLVANE-TEST:kept?\r\n"
                            "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/\r\n"
                            "CATEGORIES:Family\r\nEND:VCARD\r\n";
    const QUrl card = bookUrl(a).resolved(QUrl("phone-1.vcf"));
    QVERIFY(server_->send("PUT", card, rich, {{"If-None-Match", "*"}}).ok());
    Run r = sync(a);
    QVERIFY2(r.out.contains("1 new here"), qPrintable(r.out + r.err));
    QCOMPARE(a.value("select Ph1 from Rolvane where [Last Name] = 'Müller'"), "+49 170 1");

    a.exec("update Rolvane set Ph1 = '+49 170 2' where [Last Name] = 'Müller'");
    r = sync(a);
    QVERIFY2(r.out.contains("1 sent"), qPrintable(r.out + r.err));
    const QByteArray there = server_->send("GET", card).body;
    for (const char* kept : {"item1.X-ABLABEL:Partner", "item1.X-ABRELATEDNAMES:Anna",
                             "X-ROLVANE-TEST:kept?", "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSk",
                             "CATEGORIES:Family", "+49 170 2", "EMAIL;TYPE=INTERNET:j@example.org"})
        QVERIFY2(there.contains(kept), kept);
    QVERIFY(!there.contains("+49 170 1"));

    // The other device changes the e-mail address; it arrives here, the phone stays.
    QByteArray edited = there;
    edited.replace("j@example.org", "joerg@example.org");
    QVERIFY(server_->send("PUT", card, edited).ok());
    r = sync(a);
    QVERIFY2(r.out.contains("1 changed here"), qPrintable(r.out + r.err));
    QCOMPARE(a.value("select Email || ' ' || Ph1 from Rolvane"), "joerg@example.org +49 170 2");
}

void TstCarddavSync::sameFieldConflictKeepsBothTexts() {
    if (!startServer())
        return;
    TestBook a, b;
    a.insert({{"Last Name", "Lee"}, {"Ph1", "100"}, {"Ph2", "200"}});
    link(a);
    QCOMPARE(sync(a).exitCode, 0);
    link(b);
    QCOMPARE(sync(b).exitCode, 0);
    a.exec("update Rolvane set Ph1 = '111'");
    b.exec("update Rolvane set Ph1 = '222', Ph2 = '202'");
    QVERIFY(sync(a).out.contains("1 sent"));
    // As the window reads it: one event a line, tab-separated, the result last.
    const Run r = sync(b, {"--machine"});
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    const QStringList lines = r.out.trimmed().split('\n');
    QStringList events;
    for (const QString& line : lines) {
        const QStringList fields = line.split('\t');
        events << fields.front();
        const qsizetype expected = fields.front() == "progress" ? 5
                                   : fields.front() == "result" ? 10
                                                                : 2;
        QVERIFY2(fields.size() == expected, qPrintable(line));
        if (fields.front() == "progress")
            QVERIFY2(fields[1] == "sending" || fields[1] == "listing" || fields[1] == "fetching",
                     qPrintable(line));
    }
    QVERIFY2(events.contains("progress"), qPrintable(r.out));
    QCOMPARE(lines.filter(QRegularExpression("^conflict\t")), QStringList{"conflict\tLee"});
    const QStringList result = lines.back().split('\t');
    // Kind, new, changed and deleted here; deleted there, conflicts, paired (what went back
    // to the server depends on the server's answer to the stale edit).
    QCOMPARE(result.mid(0, 5), (QStringList{"result", "done", "0", "1", "0"}));
    QCOMPARE(result.mid(6, 3), (QStringList{"0", "1", "0"}));
    QVERIFY2(result[9].contains("1 conflict"), qPrintable(lines.back()));
    QCOMPARE(b.value("select Ph1 || ' ' || Ph2 from Rolvane"), "111 202");
    const QString kept = "Phone 1 on this computer before the server's change: 222";
    QCOMPARE(b.value("select Comments from Rolvane"), kept);
    // Every device sees the kept text, and the field changed on one side only.
    QCOMPARE(sync(a).exitCode, 0);
    QCOMPARE(a.value("select Ph1 || ' ' || Ph2 || ' ' || Comments from Rolvane"),
             "111 202 " + kept);
}

void TstCarddavSync::deleteAgainstEdit_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("editSyncedFirst");
    for (int k : {int(DavServer::Kind::Radicale), int(DavServer::Kind::Xandikos)})
        for (bool first : {true, false})
            QTest::addRow("%s, %s", k == 0 ? "radicale" : "xandikos",
                          first ? "edit synced first" : "delete synced first")
                << k << first;
}

void TstCarddavSync::deleteAgainstEdit() {
    QFETCH(bool, editSyncedFirst);
    if (!startServer())
        return;
    TestBook a, b;
    a.insert({{"Last Name", "Lee"}, {"Ph1", "100"}});
    link(a);
    QCOMPARE(sync(a).exitCode, 0);
    link(b);
    QCOMPARE(sync(b).exitCode, 0);
    a.exec("delete from Rolvane");
    b.exec("update Rolvane set Ph1 = '101'");
    const TestBook& first = editSyncedFirst ? b : a;
    const TestBook& second = editSyncedFirst ? a : b;
    QCOMPARE(sync(first).exitCode, 0);
    const Run r = sync(second);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The edit wins over the delete, on the server and in both books.
    QCOMPARE(sync(a).exitCode, 0);
    QCOMPARE(server_->cards(bookUrl(b)).size(), 1);
    QCOMPARE(a.value("select Ph1 from Rolvane"), "101");
    QCOMPARE(b.value("select count(*) || Ph1 from Rolvane"), "1101");
}

void TstCarddavSync::massDeleteGuardBothWays() {
    if (!startServer())
        return;
    TestBook a, b;
    for (int i = 0; i < 20; ++i)
        a.insert({{"Last Name", QStringLiteral("Name %1").arg(i)}});
    link(a);
    QCOMPARE(sync(a).exitCode, 0);
    link(b);
    QCOMPARE(sync(b).exitCode, 0);

    a.exec("delete from Rolvane where rowid > 5");
    Run r = sync(a);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("--allow-mass-delete"), qPrintable(r.err));
    QCOMPARE(server_->cards(bookUrl(a)).size(), 20);

    const QStringList cards = server_->cards(bookUrl(b));
    for (int i = 0; i < 15; ++i)
        QVERIFY(server_->send("DELETE", QUrl(cards[i])).ok());
    r = sync(b);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(b.count(), 20);
    QCOMPARE(sync(b, {"--allow-mass-delete"}).exitCode, 0);
    QCOMPARE(b.count(), 5);
}

void TstCarddavSync::rowidReuseAndRejectedToken() {
    if (!startServer())
        return;
    TestBook a;
    a.insert({{"Last Name", "One"}});
    const qint64 two = a.insert({{"Last Name", "Two"}});
    a.insert({{"Last Name", "Three"}});
    link(a);
    QCOMPARE(sync(a).exitCode, 0);
    // A delete and an insert under the same rowid are a delete and a new contact.
    a.exec(QStringLiteral("delete from Rolvane where rowid = %1").arg(two));
    a.exec(QStringLiteral("insert into Rolvane (rowid, [Last Name]) values (%1, 'Four')").arg(two));
    Run r = sync(a);
    QVERIFY2(r.out.contains("1 sent, 1 deleted there"), qPrintable(r.out + r.err));
    // Rows that took new rowids (as after a dump and restore) are paired again by their texts.
    a.exec("update Rolvane set rowid = rowid + 1000");
    r = sync(a);
    QVERIFY2(r.out.startsWith("0 new here, 0 changed here, 0 deleted here, 0 sent, 0 deleted"),
             qPrintable(r.out + r.err));
    TestBook b;
    link(b);
    QCOMPARE(sync(b).exitCode, 0);
    QCOMPARE(
        b.value(
            "select group_concat([Last Name]) from (select * from Rolvane order by [Last Name])"),
        a.value(
            "select group_concat([Last Name]) from (select * from Rolvane order by [Last Name])"));

    // A token the server does not know: everything is listed and compared, nothing lost.
    a.exec("update [Rolvane Sync Link] set [Token] = 'http://radicale.org/ns/sync/00ff'");
    b.exec("update Rolvane set Ph1 = '9' where [Last Name] = 'One'");
    QCOMPARE(sync(b).exitCode, 0);
    r = sync(a);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(a.count(), 3);
    QCOMPARE(a.value("select Ph1 from Rolvane where [Last Name] = 'One'"), "9");
    QCOMPARE(server_->cards(bookUrl(a)).size(), 3);
}

void TstCarddavSync::killedSyncsConverge() {
    if (!startServer())
        return;
    // A smoke run by default; ROLVANE_SYNC_KILL_CONTACTS=2000 is the long run (50 kills spread
    // over an upload that takes each server minutes).
    const int contacts = qEnvironmentVariableIsSet("ROLVANE_SYNC_KILL_CONTACTS")
                             ? qEnvironmentVariableIntValue("ROLVANE_SYNC_KILL_CONTACTS")
                             : 200;
    QVERIFY2(contacts >= 20, "ROLVANE_SYNC_KILL_CONTACTS is under 20 or not a number");
    const int kills = std::max(8, contacts / 40);
    const int editEvery = std::max(3, kills / 5);
    // The pauses grow with the upload, so that most kills land while it sends.
    const int longestPause = std::min(5000, contacts * 5);
    TestBook a(false);
    QCOMPARE(tool({"generate", QString::number(contacts), "--file", a.path()}).exitCode, 0);
    link(a);
    // Killed at random moments while it sends, with edits here and there between the kills.
    QRandomGenerator random(19);
    const QUrl book = bookUrl(a);
    for (int kill = 0; kill < kills; ++kill) {
        QProcess sync;
        sync.setProcessEnvironment([this] {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("HOME", home_->path());
            return env;
        }());
        sync.start(ROLVANE_DB, {"sync", "--file", a.path()});
        QVERIFY(sync.waitForStarted());
        QThread::msleep(random.bounded(30, longestPause));
        sync.kill();
        QVERIFY(sync.waitForFinished(10000));
        if (kill % editEvery == editEvery / 2) {
            a.exec(QStringLiteral("update Rolvane set Ph3 = 'edit %1' where rowid = %2")
                       .arg(kill)
                       .arg(random.bounded(1, contacts)));
            const QStringList cards = server_->cards(book);
            if (!cards.isEmpty())
                server_->send("DELETE", QUrl(cards[random.bounded(qsizetype(cards.size()))]));
        }
    }
    Run r = sync(a);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    r = sync(a);
    QVERIFY2(r.out.startsWith("0 new here, 0 changed here, 0 deleted here, 0 sent"),
             qPrintable(r.out + r.err));
    QCOMPARE(server_->cards(book).size(), a.count());
    QCOMPARE(a.value("select count(distinct [Uid]) from [Rolvane Sync Item]").toInt(), a.count());

    // A sync stopped when it notes that the cards it sent were listed: the next one must not
    // take them for deleted there.
    for (int i = 0; i < 12; ++i)
        a.insert({{"Last Name", QStringLiteral("Late %1").arg(i)}});
    a.exec("create trigger stop after update of Sent on [Rolvane Sync Item] "
           "when old.Sent and not new.Sent begin select raise(abort, 'stopped'); end");
    {
        const Run t = sync(a);
        QVERIFY2(t.exitCode == 1, qPrintable(t.out + t.err));
    }
    a.exec("drop trigger stop");
    QCOMPARE(sync(a).exitCode, 0);
    QCOMPARE(server_->cards(book).size(), a.count());
    TestBook b;
    link(b);
    QCOMPARE(sync(b).exitCode, 0);
    QCOMPARE(b.value(kAllFields), a.value(kAllFields));
}

QTEST_GUILESS_MAIN(TstCarddavSync)
#include "tst_carddav_sync.moc"
