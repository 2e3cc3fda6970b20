/*
 * Reports to the one process-wide event handler from std::threads that play the engine, and checks
 * what an AgoraEventRecorder on the main thread gets out of the event queue. Events come up when
 * the main thread runs that queue, through QTRY_ macros, qWait() or sendPostedEvents(), so the
 * tests can look at the state between posting and delivery. The handler keeps its receiver from
 * one test to the next, which is why cleanup() takes it away. The last test leaves the handler
 * aside and calls a LuAudioFrameObserver directly, to see which blocks it signals between reset
 * and stop.
 */
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <thread>

#include "engine/agoraevent.h"
#include "engine/cagengineeventhandler.h"
#include "engine/luaudioframeobserver.h"
#include "support/agoraeventrecorder.h"

// Engine reports reach the receiver on the GUI thread as AgoraEvents carrying their own copies of
// the report's arguments; nothing is made without a receiver, nothing reaches a receiver that was
// deleted meanwhile, and no payload is left behind.
class TestAgoraEvents : public QObject {
    Q_OBJECT

private:
    CAGEngineEventHandler* handler() { return CAGEngineEventHandler::instance(); }

private slots:
    void cleanup()
    {
        // The receiver goes first, so that nothing new is queued while the next line empties the
        // queue. A payload still counted after that was left behind by the test just run.
        handler()->setReceiver(nullptr);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(AgoraEventPayload::liveCount(), 0);
    }

    void reportsArriveAsCopies()
    {
        AgoraEventRecorder recorder;
        handler()->setReceiver(&recorder);
        QByteArray channel("room-7");
        LuRtcVolumeInfo speakers[3] = { { 0, 200 }, { 7, 90 }, { 9, 30 } };
        // Longer than the text an event keeps: of these 200 characters 127 arrive.
        QByteArray api(200, 'a');
        // Reports made on an engine thread, whose buffers are gone before the events arrive.
        std::thread engine([&] {
            handler()->onJoinChannelSuccess(channel.constData(), 1001, 35);
            // A report may come without a text. It must arrive as a null text, which is checked
            // below.
            handler()->onError(1003, nullptr);
            handler()->onAudioVolumeIndication(speakers, 3, 210);
            handler()->onAudioDeviceStateChanged("lu_mic", 1, 8);
            handler()->onApiCallExecuted(api.constData(), 2);
            handler()->onStreamMessage(7, 3, "hello", 5);
            handler()->onNetworkQuality(0, 2, 3);
            handler()->onCameraReady();
        });
        // The thread has to be done before its buffers are overwritten. No event has been
        // delivered yet, so a payload that kept pointers would now show 'x' characters and uid 1
        // instead of "room-7" and uid 7.
        engine.join();
        channel.fill('x');
        speakers[1] = { 1, 1 };

        QTRY_COMPARE(recorder.entries().size(), 8);
        const QList<AgoraEventRecorder::Entry> entries = recorder.entries();
        for (const AgoraEventRecorder::Entry& entry : entries)
            QCOMPARE(entry.thread, QCoreApplication::instance()->thread());

        QCOMPARE(entries.at(0).type, 1001);
        QCOMPARE(entries.at(0).text, QByteArray("room-7"));
        QCOMPARE(entries.at(0).uid, 1001u);
        QCOMPARE(entries.at(0).value, 35);

        QCOMPARE(entries.at(1).type, 1003);
        QCOMPARE(entries.at(1).value, 1003);
        QVERIFY(entries.at(1).text.isNull());

        // For volume reports "second" holds the number of speakers and "value" the total volume.
        QCOMPARE(entries.at(2).type, 1008);
        QCOMPARE(entries.at(2).second, 3);
        QCOMPARE(entries.at(2).value, 210);
        QCOMPARE(int(entries.at(2).speakers.size()), 3);
        QCOMPARE(entries.at(2).speakers.at(1).uid, 7u);
        QCOMPARE(entries.at(2).speakers.at(1).volume, 90u);

        QCOMPARE(entries.at(3).type, 1012);
        QCOMPARE(entries.at(3).text, QByteArray("lu_mic"));
        QCOMPARE(entries.at(3).second, 1);
        QCOMPARE(entries.at(3).value, 8);

        QCOMPARE(entries.at(4).type, 1032);
        QCOMPARE(entries.at(4).text.size(), 127);
        QCOMPARE(entries.at(4).value, 2);

        QCOMPARE(entries.at(5).type, 1033);
        QCOMPARE(entries.at(5).text, QByteArray("hello"));
        QCOMPARE(entries.at(6).type, 1034);
        QCOMPARE(entries.at(6).value, 2);
        QCOMPARE(entries.at(6).second, 3);
        // A report without arguments is sent without a payload.
        QCOMPARE(entries.at(7).type, 1024);
        QVERIFY(!entries.at(7).hadPayload);
    }

    void withoutReceiverNothingIsMade()
    {
        handler()->setReceiver(nullptr);
        const LuRtcVolumeInfo speaker { 0, 100 };
        handler()->onAudioVolumeIndication(&speaker, 1, 100);
        // Read before the event queue runs, so a payload waiting in the queue would still be
        // counted here.
        QCOMPARE(AgoraEventPayload::liveCount(), 0);
        AgoraEventRecorder recorder;
        handler()->setReceiver(&recorder);
        QCoreApplication::sendPostedEvents();
        QVERIFY(recorder.entries().isEmpty());
    }

    // Reports queued for a receiver that is deleted before they come up are dropped, payloads and
    // all; reports keep arriving for the receiver in place meanwhile.
    void deletedReceiverGetsNothing()
    {
        auto* doomed = new AgoraEventRecorder;
        QSignalSpy received(doomed, &AgoraEventRecorder::received);
        handler()->setReceiver(doomed);
        std::thread engine([&] {
            for (int i = 0; i < 200; ++i)
                handler()->onUserJoined(quint32(i), i);
        });
        engine.join();
        // The queue has not run since the reports were made, so their 200 payloads are still
        // waiting.
        QVERIFY(AgoraEventPayload::liveCount() >= 200);
        AgoraEventRecorder next;
        // The queued events stay addressed to the old receiver. Qt removes them when it is
        // deleted, so the new one must see the later 1018 and no 1017.
        handler()->setReceiver(&next);
        delete doomed;
        handler()->onUserOffline(5, 1);
        QTRY_COMPARE(next.count(1018), 1);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(next.count(1017), 0);
        QCOMPARE(AgoraEventPayload::liveCount(), 0);
    }

    // A receiver deleted on the GUI thread while an engine thread keeps reporting.
    void receiverDeletedWhileReporting()
    {
        std::atomic<bool> stop { false };
        auto* receiver = new AgoraEventRecorder;
        handler()->setReceiver(receiver);
        std::thread engine([&] {
            while (!stop)
                handler()->onNetworkQuality(0, 1, 1);
        });
        // Makes sure reports are flowing before the receiver is deleted. It is still set in the
        // handler at that moment, and the thread goes on reporting for another 50 ms.
        QTRY_VERIFY(receiver->count(1034) > 10);
        delete receiver;
        QTest::qWait(50);
        handler()->setReceiver(nullptr);
        // The flag must be set before join(), or the thread would never end.
        stop = true;
        engine.join();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(AgoraEventPayload::liveCount(), 0);
    }

    void observerStates()
    {
        LuAudioFrameObserver observer;
        QSignalSpy blocks(&observer, &LuAudioFrameObserver::onRecordAudioSignal);
        // 320 samples of two bytes each.
        QByteArray pcm(640, '\x11');
        LuRtcAudioFrame frame;
        frame.samples = 320;
        frame.buffer = pcm.data();

        // Before a reset nothing is handed on, not even the end.
        QVERIFY(observer.onRecordAudioFrame(frame));
        observer.stopRecording();
        QCOMPARE(blocks.count(), 0);

        observer.resetRecording();
        observer.onRecordAudioFrame(frame);
        observer.onRecordAudioFrame(frame);
        // A block of 100 samples is dropped: it adds no signal to the count below.
        LuRtcAudioFrame odd = frame;
        odd.samples = 100;
        observer.onRecordAudioFrame(odd);
        observer.stopRecording();
        observer.stopRecording();
        observer.onRecordAudioFrame(frame);
        // Two full blocks and one end. The second stop and the frame after it add nothing. The
        // number sent along is 1 for the first block, 2 for a following one and 4 for the end,
        // which carries no sound.
        QCOMPARE(blocks.count(), 3);
        QCOMPARE(blocks.at(0).at(1).toInt(), 1);
        QCOMPARE(blocks.at(0).at(0).toByteArray(), pcm);
        QCOMPARE(blocks.at(1).at(1).toInt(), 2);
        QCOMPARE(blocks.at(2).at(1).toInt(), 4);
        QVERIFY(blocks.at(2).at(0).toByteArray().isEmpty());

        observer.resetRecording();
        observer.onRecordAudioFrame(frame);
        QCOMPARE(blocks.count(), 4);
        // After a reset the numbering starts again with a first block.
        QCOMPARE(blocks.at(3).at(1).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAgoraEvents)
#include "tst_agoraevents.moc"
