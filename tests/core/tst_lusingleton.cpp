#include <atomic>

#include <QPointer>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

#include "core/lusingleton.h"

namespace {

// A plain object that counts how often it is made and unmade.
class Counted : public LuSingleton<Counted> {
public:
    static inline std::atomic<int> s_made { 0 };
    static inline std::atomic<int> s_unmade { 0 };

private:
    friend class LuSingleton<Counted>;
    Counted()
    {
        ++s_made;
        // Widens the window in which a second thread could also construct one.
        QThread::msleep(20);
    }
    ~Counted() { ++s_unmade; }
};

// A QObject that records the thread on which it was deleted.
class Threaded : public QObject, public LuSingleton<Threaded> {
public:
    static inline QThread* s_deletedOn = nullptr;

private:
    friend class LuSingleton<Threaded>;
    Threaded() = default;
    ~Threaded() override { s_deletedOn = QThread::currentThread(); }
};

// An object that another object owns, as a widget belongs to its parent.
class Owned : public QObject, public LuSingleton<Owned> {
private:
    friend class LuSingleton<Owned>;
    Owned() = default;
};

} // namespace

class TestLuSingleton : public QObject {
    Q_OBJECT

private slots:
    void createsOnceAndAnewAfterDestroy();
    void firstCallsFromSeveralThreadsMakeOneObject();
    void destroyDeletesOnTheObjectsRunningThread();
    void objectDeletedByItsOwnerIsForgotten();
};

void TestLuSingleton::createsOnceAndAnewAfterDestroy()
{
    Counted::s_made = 0;
    Counted::s_unmade = 0;
    QVERIFY(!Counted::hasInstance());
    Counted* first = Counted::instance();
    QVERIFY(first);
    QCOMPARE(Counted::instance(), first);
    QCOMPARE(Counted::s_made.load(), 1);

    Counted::destroyInstance();
    QCOMPARE(Counted::s_unmade.load(), 1);
    QVERIFY(!Counted::hasInstance());
    Counted::destroyInstance();
    QCOMPARE(Counted::s_unmade.load(), 1);

    QVERIFY(Counted::instance());
    QCOMPARE(Counted::s_made.load(), 2);
    Counted::destroyInstance();
    QCOMPARE(Counted::s_unmade.load(), 2);
}

void TestLuSingleton::firstCallsFromSeveralThreadsMakeOneObject()
{
    Counted::s_made = 0;
    QList<QFuture<Counted*>> calls;
    for (int i = 0; i < 8; ++i)
        calls.append(QtConcurrent::run([] { return Counted::instance(); }));
    Counted* seen = nullptr;
    for (QFuture<Counted*>& call : calls) {
        call.waitForFinished();
        if (!seen)
            seen = call.result();
        QCOMPARE(call.result(), seen);
    }
    QCOMPARE(Counted::s_made.load(), 1);
    Counted::destroyInstance();
}

void TestLuSingleton::destroyDeletesOnTheObjectsRunningThread()
{
    QThread worker;
    worker.start();
    Threaded::instance()->moveToThread(&worker);
    Threaded::destroyInstance();
    QCOMPARE(Threaded::s_deletedOn, &worker);
    QVERIFY(!Threaded::hasInstance());

    // Once the thread has ended, the object is deleted on the calling thread.
    Threaded::instance()->moveToThread(&worker);
    worker.quit();
    QVERIFY(worker.wait(5000));
    Threaded::destroyInstance();
    QCOMPARE(Threaded::s_deletedOn, QThread::currentThread());
}

void TestLuSingleton::objectDeletedByItsOwnerIsForgotten()
{
    auto* owner = new QObject;
    QPointer<Owned> owned = Owned::instance();
    owned->setParent(owner);
    delete owner;
    QVERIFY(owned.isNull());
    QVERIFY(!Owned::hasInstance());
    // Nothing left to delete, and a new object is made on demand.
    Owned::destroyInstance();
    QVERIFY(Owned::instance());
    QVERIFY(Owned::instance() != nullptr);
    Owned::destroyInstance();
    QVERIFY(!Owned::hasInstance());
}

QTEST_GUILESS_MAIN(TestLuSingleton)
#include "tst_lusingleton.moc"
