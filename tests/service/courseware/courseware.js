// Sample courseware of the local service. It answers every call that the client makes into the page
// (webapi.*), receives classroom broadcasts as window messages, sends every bridge message of the
// client's web channel object, asks for the token by prompt, and reports everything it receives
// to the service (POST /courseware/report), where tests read it. It also runs the commands that a
// test queues on the service (GET /courseware/commands): {"bridge": {...}} posts a message on the
// bridge, {"prompt": {...}} calls prompt with the object, {"click": "<button id>"} presses a button.
(function () {
    "use strict";
    var received = [];
    var bridge = null;
    // Messages of the page before its channel is ready go out once it is.
    var unsent = [];
    var state = { position: 0, students: [], stageIndex: 0 };
    // Which load of the page this is, when the address says so: reports of an earlier page still on
    // their way can then be told from this page's own.
    var load = new URLSearchParams(location.search).get("load");

    function now() { return performance.timeOrigin + performance.now(); }

    function show(kind, data) {
        var log = document.getElementById("log");
        if (!log)
            return;
        var line = document.createElement("div");
        line.textContent = kind + ": " + data;
        log.insertBefore(line, log.firstChild);
        while (log.childNodes.length > 12)
            log.removeChild(log.lastChild);
    }

    function report(kind, data) {
        var entry = { kind: kind, data: data, at: now() };
        if (load !== null)
            entry.load = load;
        received.push(entry);
        show(kind, typeof data === "string" ? data : JSON.stringify(data));
        try {
            var request = new XMLHttpRequest();
            request.open("POST", "/courseware/report");
            request.setRequestHeader("Content-Type", "application/json");
            request.send(JSON.stringify(entry));
        } catch (e) { /* a page opened without its service */ }
        return entry;
    }

    function parse(text) {
        try { return JSON.parse(text); } catch (e) { return null; }
    }

    function post(message) {
        var text = JSON.stringify(message);
        report("posted", text);
        if (bridge)
            bridge.postMessage(text);
        else
            unsent.push(text);
    }

    function ownId() { return state.students[state.position] || 0; }

    // The stage's design size; it is scaled to fit the view and centred in it.
    var design = { width: 835, height: 469 };
    var scale = 1;

    function fitStage() {
        var stage = document.getElementById("stage");
        if (!stage)
            return;
        var width = window.innerWidth, height = window.innerHeight;
        if (width <= 0 || height <= 0)
            return;
        scale = Math.min(width / design.width, height / design.height);
        var left = (width - design.width * scale) / 2, top = (height - design.height * scale) / 2;
        stage.style.transform = "translate(" + left + "px," + top + "px) scale(" + scale + ")";
    }

    function centreOf(id) {
        var rect = document.getElementById(id).getBoundingClientRect();
        return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2, top: rect.top };
    }

    function showPage(index, step) {
        document.getElementById("page").textContent = "Page " + index;
        document.getElementById("step").textContent = "step " + step;
        document.getElementById("word").textContent = ["grape", "apple", "banana", "cherry"][Math.abs(index) % 4];
    }

    // Calls of the client. Each receives one string holding a JSON text.
    window.webapi = {
        pageTo: function (text) {
            report("pageTo", text);
            var page = parse(text) || {};
            showPage(page.pageIndex || 0, page.pageStep || 0);
            return "pageTo ok";
        },
        passInformation: function (text) {
            report("passInformation", text);
            var info = parse(text) || {};
            state.position = info.position || 0;
            state.students = info.students || [];
            state.stageIndex = info.stageIndex || 0;
            document.getElementById("teacher").textContent = info.teacher ? "Teacher: " + info.teacher : "";
            return "passInformation ok";
        },
        choice: function (text) { report("choice", text); return "choice ok"; },
        evaluateResult: function (text) { report("evaluateResult", text); return "evaluateResult ok"; },
        volumeFeedback: function (text) { report("volumeFeedback", text); return "volumeFeedback ok"; },
        countOver: function (text) { report("countOver", text); return "countOver ok"; }
    };

    window.courseware = {
        received: received,
        post: post,
        report: report,
        ownId: ownId,
        ready: function () { return bridge !== null; },
        scale: function () { return scale; },
        bridge: function () { return bridge; }
    };

    // Classroom broadcasts arrive as data.
    window.addEventListener("message", function (event) {
        if (typeof event.data === "string")
            report("message", event.data);
    });

    var actions = {
        monitorVolume: function () {
            var c = centreOf("card");
            post({ msgTag: "monitorVolume", interval: 0.5, count: 6, centerX: c.x, centerY: c.y, prepare: 0, prompt: "大声说" });
        },
        evaluate: function () {
            var c = centreOf("card");
            post({ msgTag: "evaluate", word: document.getElementById("word").textContent, sentence: "", time: 3,
                   centerX: c.x, centerY: c.y, prepare: 3, needResult: true, principles: [] });
        },
        countDown: function () { post({ msgTag: "countDown", start: 1, needCountOver: 1, prompt: "请选择" }); },
        playSound: function () { post({ msgTag: "playSound", soundId: 7 }); },
        award: function () { post({ msgTag: "award", awardCount: 1, title: "Good job" }); },
        choiceWin: function () {
            var c = centreOf("choiceA");
            post({ msgTag: "choiceWin", awardCount: 2, centerX: c.x, top: c.top });
        },
        choiceA: function () { post({ msgTag: "choice", select: 1 }); },
        stageOn: function () {
            var rect = document.getElementById("card").getBoundingClientRect();
            // In the view's pixels, as everything the page tells the client.
            post({ msgTag: "stage", userId: ownId(), stageIndex: 1, left: rect.left + 20 * scale,
                   top: rect.top + 20 * scale, width: Math.round(240 * scale), height: Math.round(180 * scale) });
        },
        stageOff: function () { post({ msgTag: "stage", userId: ownId(), stageIndex: 0 }); },
        broadcast: function () {
            var answer = prompt(JSON.stringify({ msgTag: "3500", action: "wave", from: ownId() }));
            report("broadcastPrompt", answer === null ? "null" : answer);
        }
    };

    function runCommand(command) {
        if (command.bridge)
            post(command.bridge);
        if (command.prompt) {
            var answer = prompt(JSON.stringify(command.prompt));
            report("promptAnswer", answer === null ? null : answer);
        }
        if (command.click && actions[command.click])
            actions[command.click]();
    }

    function poll() {
        var request = new XMLHttpRequest();
        request.open("GET", "/courseware/commands");
        request.onload = function () {
            var commands = parse(request.responseText);
            if (Array.isArray(commands))
                commands.forEach(runCommand);
        };
        request.onloadend = function () { setTimeout(poll, 100); };
        request.send();
    }

    window.addEventListener("resize", fitStage);

    window.addEventListener("DOMContentLoaded", function () {
        fitStage();
        // The page and step the client opened: ".../page<index>/<step>".
        var opened = /\/page(-?\d+)\/(-?\d+)/.exec(location.pathname);
        showPage(opened ? Number(opened[1]) : 1, opened ? Number(opened[2]) : 0);
        Object.keys(actions).forEach(function (id) {
            var button = document.getElementById(id);
            if (button)
                button.addEventListener("click", actions[id]);
        });
        // The client's data: only the names of what came back are reported, never the token itself.
        var answer = prompt(JSON.stringify({ msgTag: "getClientDataSync", data: ["token", "colour"] }));
        var data = answer === null ? null : parse(answer);
        report("clientData", data === null ? "null" : Object.keys(data).join(","));
        var frame = new URLSearchParams(location.search).get("frame");
        if (frame) {
            var iframe = document.createElement("iframe");
            iframe.src = frame;
            document.getElementById("buttons").appendChild(iframe);
        }
        if (typeof qt !== "undefined" && qt.webChannelTransport) {
            new QWebChannel(qt.webChannelTransport, function (channel) {
                bridge = channel.objects.LuWebChannelBridge || null;
                if (bridge)
                    unsent.splice(0).forEach(function (text) { bridge.postMessage(text); });
                report("channel", bridge ? "ready" : "no bridge");
            });
        } else {
            report("channel", "none");
        }
        poll();
    });
})();
