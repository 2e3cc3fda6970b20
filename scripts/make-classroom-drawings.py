#!/usr/bin/env python3
"""Writes the drawings of the live classroom (tiles, title bar, animation frames) as SVG files under
resources/drawings/; scripts/make-images.sh then renders them into resources/images/. The frame
sequences are computed here so that every frame of an effect is one step of the same motion."""
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "drawings")
FONT = 'font-family="Noto Sans" font-weight="bold"'


def write(path, width, height, body):
    full = os.path.join(ROOT, path + ".svg")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
                f'viewBox="0 0 {width} {height}">\n{body}</svg>\n')


def gem(cx, cy, r, fill="#39c6ff", edge="#1b8fd6"):
    """A cut diamond centred on (cx, cy), r its half width."""
    top = cy - r * 0.55
    mid = cy - r * 0.1
    bottom = cy + r * 0.9
    return (f'<path d="M{cx - r * 0.55:.1f} {top:.1f} L{cx + r * 0.55:.1f} {top:.1f} L{cx + r:.1f} {mid:.1f} '
            f'L{cx:.1f} {bottom:.1f} L{cx - r:.1f} {mid:.1f} Z" fill="{fill}" stroke="{edge}" stroke-width="{max(1, r / 12):.1f}" '
            f'stroke-linejoin="round"/>\n'
            f'<path d="M{cx - r:.1f} {mid:.1f} L{cx + r:.1f} {mid:.1f} M{cx - r * 0.55:.1f} {top:.1f} L{cx - r * 0.25:.1f} {mid:.1f} '
            f'L{cx:.1f} {bottom:.1f} L{cx + r * 0.25:.1f} {mid:.1f} L{cx + r * 0.55:.1f} {top:.1f}" fill="none" '
            f'stroke="#ffffff" stroke-opacity="0.7" stroke-width="{max(1, r / 16):.1f}" stroke-linejoin="round"/>\n')


def star(cx, cy, outer, inner, fill, opacity=1.0, rotation=0.0):
    points = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = math.radians(rotation - 90 + i * 36)
        points.append(f"{cx + r * math.cos(a):.1f},{cy + r * math.sin(a):.1f}")
    return f'<polygon points="{" ".join(points)}" fill="{fill}" fill-opacity="{opacity:.2f}"/>\n'


def camera(cx, cy, s, colour):
    return (f'<rect x="{cx - 34 * s:.1f}" y="{cy - 22 * s:.1f}" width="{52 * s:.1f}" height="{44 * s:.1f}" rx="{8 * s:.1f}" '
            f'fill="{colour}"/>\n'
            f'<path d="M{cx + 20 * s:.1f} {cy - 8 * s:.1f} L{cx + 38 * s:.1f} {cy - 20 * s:.1f} L{cx + 38 * s:.1f} {cy + 20 * s:.1f} '
            f'L{cx + 20 * s:.1f} {cy + 8 * s:.1f} Z" fill="{colour}"/>\n')


def person(cx, cy, s, colour):
    return (f'<circle cx="{cx}" cy="{cy - 30 * s:.1f}" r="{22 * s:.1f}" fill="{colour}"/>\n'
            f'<path d="M{cx - 46 * s:.1f} {cy + 48 * s:.1f} q0 -52 {46 * s:.1f} -52 q{46 * s:.1f} 0 {46 * s:.1f} 52 z" '
            f'fill="{colour}"/>\n')


def tiles():
    w, h = 288, 216
    base = f'<rect width="{w}" height="{h}" rx="12" fill="#eef7fc"/>\n'
    write("student/liveClass/cameraDefault.png", w, h, base + camera(w / 2, h / 2, 1.4, "#c6d3dc"))
    write("student/liveClass/cameraConnecting.png", w, h, base + camera(w / 2, h / 2 - 14, 1.4, "#7fc8ee")
          + "".join(f'<circle cx="{w / 2 - 24 + 24 * i}" cy="{h / 2 + 50}" r="7" fill="#20c8f2" '
                    f'fill-opacity="{0.4 + 0.3 * i:.1f}"/>\n' for i in range(3)))
    write("student/liveClass/cameraNotOnline.png", w, h, base + camera(w / 2, h / 2, 1.4, "#c6d3dc")
          + f'<path d="M{w / 2 - 60} {h / 2 - 50} L{w / 2 + 60} {h / 2 + 50}" stroke="#ff7a59" stroke-width="10" '
            f'stroke-linecap="round"/>\n')
    write("student/liveClass/cameraAboving.png", w, h, base + star(w / 2, h / 2 - 10, 56, 24, "#ffc21a")
          + f'<text x="{w / 2}" y="{h - 26}" text-anchor="middle" {FONT} font-size="24" fill="#f29a00">ON STAGE</text>\n')
    tw, th = 380, 285
    tbase = f'<rect width="{tw}" height="{th}" rx="14" fill="#eef7fc"/>\n'
    write("student/liveClass/teacherDefault.png", tw, th, tbase + person(tw / 2, th / 2, 1.5, "#c6d3dc"))
    write("student/liveClass/teacherConnecting.png", tw, th, tbase + person(tw / 2, th / 2 - 10, 1.4, "#7fc8ee")
          + "".join(f'<circle cx="{tw / 2 - 28 + 28 * i}" cy="{th - 40}" r="8" fill="#20c8f2" '
                    f'fill-opacity="{0.4 + 0.3 * i:.1f}"/>\n' for i in range(3)))
    write("student/liveClass/teacherNotOnline.png", tw, th, tbase + person(tw / 2, th / 2, 1.5, "#c6d3dc")
          + f'<path d="M{tw / 2 - 80} {th / 2 - 70} L{tw / 2 + 80} {th / 2 + 70}" stroke="#ff7a59" stroke-width="12" '
            f'stroke-linecap="round"/>\n')


def title_bar():
    write("student/liveTitleLogo.png", 266, 37,
          '<circle cx="18" cy="18.5" r="16" fill="#20c8f2"/>\n'
          '<path d="M11 12 q7 -5 14 0 v13 q-7 -3 -14 0 z" fill="#ffffff"/>\n'
          f'<text x="42" y="29" {FONT} font-size="27" fill="#2b3a55">Quillmate Live</text>\n')
    colours = {1: "#3cc35c", 2: "#ffad1f", 3: "#ff5a4a"}
    for level in (1, 2, 3):
        lit = 4 - level
        bars = ""
        for k in range(3):
            height = 10 + 9 * k
            fill = colours[level] if k < lit else "#d3dde4"
            bars += f'<rect x="{12 + k * 13}" y="{33 - height}" width="9" height="{height}" rx="3" fill="{fill}"/>\n'
        write(f"common/signal_L{level}.png", 58, 37, bars)


def award_frames():
    # A diamond (two for the second set) flies up from the tile, grows, sparkles and fades.
    w, h = 200, 300
    for n in range(2, 21):
        t = (n - 2) / 18.0
        y = h * 0.8 - t * h * 0.5
        r = 24 + 30 * math.sin(min(1.0, t * 1.6) * math.pi / 2)
        opacity = 1.0 if t < 0.75 else max(0.0, 1 - (t - 0.75) / 0.25)
        for number, dx in ((1, [0]), (2, [-34, 34])):
            body = f'<g opacity="{opacity:.2f}">\n'
            for x in dx:
                body += gem(w / 2 + x, y, r if number == 1 else r * 0.8)
            for i in range(6):
                a = math.radians(i * 60 + t * 120)
                d = r * (1.2 + t)
                body += star(w / 2 + d * math.cos(a), y + d * math.sin(a), 9 * (1 - t * 0.5), 4, "#fff176")
            body += "</g>\n"
            write(f"animation/award_{number}/{n}.png", w, h, body)


def count_down_frames():
    # 3, 2, 1 in a ring that empties once a second, 23 frames each.
    w, h = 149, 192
    cx, cy, r = w / 2, h / 2, 62
    for n in range(1, 70):
        i = n - 1
        digit = 3 - i // 23
        part = (i % 23) / 23.0
        sweep = 360 * (1 - part)
        a = math.radians(-90 + sweep)
        large = 1 if sweep > 180 else 0
        end_x, end_y = cx + r * math.cos(a), cy + r * math.sin(a)
        arc = (f'<path d="M{cx:.1f} {cy - r:.1f} A{r} {r} 0 {large} 1 {end_x:.1f} {end_y:.1f}" fill="none" '
               f'stroke="#ffad1f" stroke-width="12" stroke-linecap="round"/>\n') if sweep < 359.9 else (
            f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="#ffad1f" stroke-width="12"/>\n')
        size = 86 * (1.15 - 0.15 * part)
        write(f"animation/countDown/{n}.png", w, h,
              f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#ffffff" fill-opacity="0.92" stroke="#ffe3a8" stroke-width="12"/>\n'
              + arc
              + f'<text x="{cx}" y="{cy + size * 0.36:.1f}" text-anchor="middle" {FONT} font-size="{size:.1f}" '
                f'fill="#ff7a1f">{digit}</text>\n')
    write("animation/countDown/pleaseSpeech.png", 480, 160,
          '<rect x="4" y="24" width="472" height="112" rx="56" fill="#ffffff" stroke="#20c8f2" stroke-width="6"/>\n'
          '<rect x="52" y="46" width="30" height="50" rx="15" fill="#20c8f2"/>\n'
          '<path d="M40 80 q27 36 54 0 M67 104 v14" fill="none" stroke="#20c8f2" stroke-width="6" stroke-linecap="round"/>\n'
          f'<text x="290" y="100" text-anchor="middle" {FONT} font-size="46" fill="#2b3a55">Speak up!</text>\n')
    write("animation/countDown/pleaseSelect.png", 480, 160,
          '<rect x="4" y="24" width="472" height="112" rx="56" fill="#ffffff" stroke="#ffad1f" stroke-width="6"/>\n'
          '<circle cx="70" cy="80" r="30" fill="#ffad1f"/>\n'
          '<path d="M56 80 l10 10 l20 -22" fill="none" stroke="#ffffff" stroke-width="7" stroke-linecap="round" '
          'stroke-linejoin="round"/>\n'
          f'<text x="290" y="100" text-anchor="middle" {FONT} font-size="46" fill="#2b3a55">Your choice!</text>\n')


def light_frames():
    # Rays turning behind the burst's picture, fading in and out over 26 frames.
    w, h = 256, 220
    cx, cy = w / 2, h / 2
    for n in range(26):
        t = n / 25.0
        opacity = math.sin(t * math.pi) * 0.85 + 0.1
        body = f'<g opacity="{opacity:.2f}">\n'
        for i in range(12):
            a0 = math.radians(i * 30 + n * 4)
            a1 = a0 + math.radians(12)
            r = 130
            body += (f'<path d="M{cx} {cy} L{cx + r * math.cos(a0):.1f} {cy + r * math.sin(a0):.1f} '
                     f'L{cx + r * math.cos(a1):.1f} {cy + r * math.sin(a1):.1f} Z" fill="#fff3b0"/>\n')
        body += f'<circle cx="{cx}" cy="{cy}" r="{50 + 20 * t:.1f}" fill="#fffbe0"/>\n</g>\n'
        write(f"animation/lightBackground/{n}.png", w, h, body)


def bursts():
    def banner(text, colour):
        return (f'<path d="M10 70 h300 l-20 30 l20 30 h-300 l20 -30 z" fill="{colour}"/>\n'
                f'<text x="160" y="117" text-anchor="middle" {FONT} font-size="44" fill="#ffffff">{text}</text>\n'
                + star(60, 40, 26, 11, "#ffc21a") + star(262, 36, 22, 9, "#ffc21a") + star(160, 26, 18, 8, "#ffe27a"))
    write("animation/goodJob/goodjob.png", 320, 160, banner("Good job!", "#ff7a1f"))
    write("animation/niceTry/niceTry.png", 320, 160, banner("Nice try!", "#20a8e2"))
    write("animation/choiceWin/Lu_Choice_Win.png", 200, 200,
          star(100, 100, 92, 40, "#ffc21a")
          + '<path d="M66 102 l24 24 l46 -52" fill="none" stroke="#ffffff" stroke-width="14" stroke-linecap="round" '
            'stroke-linejoin="round"/>\n')


if __name__ == "__main__":
    tiles()
    title_bar()
    award_frames()
    count_down_frames()
    light_frames()
    bursts()
