#!/usr/bin/env python3
"""The balance report: pictures and tables from the results of `balance run`.

    report.py RESULTS.json --out DIR [--title TEXT] [--replays-to DIR --repo ROOT]
    report.py --compare A.json B.json --out DIR [--names A B]

The first form writes DIR/index.html with its pictures; the second puts two runs (say the
content as it is and an economy override) side by side. Needs matplotlib (Debian's
python3-matplotlib). With --replays-to the replay scripts of the runs not won are copied there,
the commands in the table point at the copies, relative to the repository root --repo, and the
run's results.json and results.csv are written beside the report with those commands.
"""
import argparse
import csv
import html
import json
import os
import shutil
import statistics
import sys
from collections import defaultdict

try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    sys.stderr.write("report.py: matplotlib is needed (apt-get install python3-matplotlib)\n")
    sys.exit(3)

LOSSES = [("lost_wreck", "wrecked", "#c0392b"), ("lost_stars", "five stars", "#8e44ad"),
          ("stalled", "stalled", "#7f8c8d"), ("timeout", "timed out", "#d35400")]
UPGRADES = [("next_price_capacity", "capacity"), ("next_price_speed", "speed"),
            ("next_price_earnings", "earnings")]


def load(path):
    with open(path) as f:
        data = json.load(f)
    return data.get("meta", {}), data["rows"]


def levels_of(rows):
    return sorted({r["level"] for r in rows})


def by_level(rows, pred=lambda r: True):
    out = defaultdict(list)
    for r in rows:
        if pred(r):
            out[r["level"]].append(r)
    return out


def median(xs):
    return statistics.median(xs) if xs else float("nan")


def save(fig, out, name):
    fig.tight_layout()
    fig.savefig(os.path.join(out, name), dpi=90)
    plt.close(fig)
    return name


def won(r):
    return r["result"] == "won"


def per_minute(r):
    return r["deliveries"] / (r["game_time"] / 60.0) if r["game_time"] > 0 else 0.0


def rival_share(rs):
    rival = sum(r["rival_deliveries"] for r in rs)
    mine = sum(r["deliveries"] for r in rs)
    return rival / (rival + mine) if rival + mine else 0.0


def box(ax, levels, groups, ylabel, title):
    data = [groups.get(l, []) for l in levels]
    pos = [i for i, d in enumerate(data) if d]
    ax.boxplot([data[i] for i in pos], positions=pos, widths=0.6, showfliers=True)
    ax.set_xticks(range(len(levels)))
    ax.set_xticklabels([str(l) for l in levels])
    ax.set_xlim(-0.8, len(levels) - 0.2)
    ax.set_xlabel("level")
    ax.set_ylabel(ylabel)
    ax.set_title(title)
    ax.grid(axis="y", alpha=0.3)


def pictures(rows, out):
    levels = levels_of(rows)
    wins = by_level(rows, won)
    pics = []

    fig, ax = plt.subplots(figsize=(11, 4.2))
    box(ax, levels, {l: [r["game_time"] for r in rs] for l, rs in wins.items()}, "game seconds",
        "Time to win per level (winning tries, all seeds)")
    pics.append(("Time to win", save(fig, out, "time_to_win.png")))

    fig, ax = plt.subplots(figsize=(11, 4.2))
    box(ax, levels, {l: [per_minute(r) for r in rs] for l, rs in wins.items()}, "deliveries per minute",
        "Deliveries per minute of play (winning tries)")
    pics.append(("Deliveries per minute", save(fig, out, "deliveries_per_minute.png")))

    # Cash after each level, per seed, against the price of each next upgrade.
    fig, ax = plt.subplots(figsize=(11, 4.6))
    seeds = sorted({r["seed"] for r in rows})
    last = {}
    for s in seeds:
        pts = [(r["level"], r["cash_end"]) for r in rows if r["seed"] == s and won(r)]
        if pts:
            ax.plot([p[0] for p in pts], [p[1] for p in pts], color="#2e86c1", alpha=0.25, lw=1)
        for r in rows:
            if r["seed"] == s and won(r):
                last[(s, r["level"])] = r
    med = [median([r["cash_end"] for r in wins.get(l, [])]) for l in levels]
    ax.plot(levels, med, color="#1b4f72", lw=2.5, label="cash after the level (median; thin: each seed)")
    for key, name in UPGRADES:
        ys = [median([r[key] for r in wins.get(l, [])]) for l in levels]
        ax.plot(levels, ys, ls="--", lw=1.6, label=f"price of the next {name} upgrade (median)")
    ax.set_xlabel("level")
    ax.set_ylabel("cash")
    ax.set_yscale("log")  # cash grows far beyond the prices; a log scale keeps both readable
    ax.set_title("Cash over the campaign against the price of each next upgrade")
    ax.grid(alpha=0.3)
    ax.legend(fontsize=8, loc="upper left")
    pics.append(("Cash and upgrade prices", save(fig, out, "cash.png")))

    fig, ax = plt.subplots(figsize=(11, 4))
    bottom = [0] * len(levels)
    for kind, label, colour in LOSSES:
        counts = [sum(1 for r in rows if r["level"] == l and r["result"] == kind) for l in levels]
        ax.bar(range(len(levels)), counts, bottom=bottom, color=colour, label=label)
        bottom = [b + c for b, c in zip(bottom, counts)]
    ax.set_xticks(range(len(levels)))
    ax.set_xticklabels([str(l) for l in levels])
    ax.set_xlabel("level")
    ax.set_ylabel("tries not won")
    ax.set_title("Losses by cause per level (all tries)")
    ax.legend(fontsize=8)
    ax.grid(axis="y", alpha=0.3)
    pics.append(("Losses by cause", save(fig, out, "losses.png")))

    fig, ax = plt.subplots(figsize=(11, 4))
    all_tries = by_level(rows)
    for stars in range(0, 6):
        counts = [sum(1 for r in all_tries.get(l, []) if r["stars"] == stars) for l in levels]
        if any(counts):
            ax.scatter(range(len(levels)), [stars] * len(levels), s=[c * 40 for c in counts], alpha=0.6,
                       color="#f1c40f", edgecolors="#7d6608")
    ax.plot(range(len(levels)), [statistics.mean([r["stars"] for r in all_tries[l]]) for l in levels],
            color="#7d6608", lw=1.5, label="mean")
    ax.set_xticks(range(len(levels)))
    ax.set_xticklabels([str(l) for l in levels])
    ax.set_yticks(range(0, 6))
    ax.set_xlabel("level")
    ax.set_ylabel("most stars in the try")
    ax.set_title("Wanted stars reached per level (dot size: tries)")
    ax.legend(fontsize=8)
    ax.grid(alpha=0.3)
    pics.append(("Wanted stars", save(fig, out, "stars.png")))

    fig, ax = plt.subplots(figsize=(11, 4))
    shares = [100 * rival_share(all_tries.get(l, [])) for l in levels]
    ax.bar(range(len(levels)), shares, color="#16a085")
    ax.set_xticks(range(len(levels)))
    ax.set_xticklabels([str(l) for l in levels])
    ax.set_xlabel("level")
    ax.set_ylabel("% of deliveries")
    ax.set_title("Rivals' share of the passengers delivered per level (all tries)")
    ax.grid(axis="y", alpha=0.3)
    pics.append(("Rivals' share", save(fig, out, "rival_share.png")))
    return pics


def level_table(rows):
    head = ["level", "target", "seeds", "won first try", "tries", "median time to win (s)", "slowest win (s)",
            "deliveries / min", "offences", "chasers", "clash losses", "rival share", "bananas", "rewards",
            "upgrades bought", "median cash after"]
    out = ["<table><tr>" + "".join(f"<th>{h}</th>" for h in head) + "</tr>"]
    for l in levels_of(rows):
        rs = [r for r in rows if r["level"] == l]
        ws = [r for r in rs if won(r)]
        seeds = {r["seed"] for r in rs}
        first = sum(1 for r in ws if r["try"] == 1)
        cells = [l, max(r["target"] for r in rs), len(seeds), f"{first}/{len(seeds)}", len(rs),
                 f"{median([r['game_time'] for r in ws]):.0f}", f"{max([r['game_time'] for r in ws], default=0):.0f}",
                 f"{median([per_minute(r) for r in ws]):.1f}", sum(r["offences"] for r in rs),
                 sum(r["chasers_spawned"] for r in rs), sum(r["passengers_lost_in_clashes"] for r in rs),
                 f"{100 * rival_share(rs):.0f}%", sum(r["bananas"] for r in rs), sum(r["mission_rewards"] for r in rs),
                 sum(r["upgrades_bought"] for r in rs),
                 f"{median([r['cash_end'] for r in ws]):.0f}"]
        out.append("<tr>" + "".join(f"<td>{c}</td>" for c in cells) + "</tr>")
    out.append("</table>")
    return "\n".join(out)


def failure_table(rows):
    bad = [r for r in rows if not won(r)]
    if not bad:
        return "<p>Every try was won.</p>"
    out = ["<table><tr><th>seed</th><th>level</th><th>try</th><th>result</th><th>game time (s)</th>"
           "<th>deliveries</th><th>bus at</th><th>replay</th></tr>"]
    for r in bad:
        bus = ", ".join(f"{v:.2f}" for v in r["bus"])
        out.append(f"<tr><td>{r['seed']}</td><td>{r['level']}</td><td>{r['try']}</td><td>{r['result']}</td>"
                   f"<td>{r['game_time']:.1f}</td><td>{r['deliveries']}/{r['target']}</td><td>({bus})</td>"
                   f"<td><code>{html.escape(r['replay'])}</code></td></tr>")
    out.append("</table>")
    return "\n".join(out)


STYLE = """<style>body{font-family:sans-serif;max-width:1150px;margin:2em auto;color:#222}
table{border-collapse:collapse;font-size:13px;margin:1em 0}td,th{border:1px solid #ccc;padding:3px 7px;text-align:right}
th{background:#eee}code{font-size:11px;white-space:pre-wrap;word-break:break-all;text-align:left;display:block}
img{max-width:100%}</style>"""


def copy_replays(rows, to, repo):
    """Copies the replay scripts of the tries not won and points their commands at the copies."""
    os.makedirs(to, exist_ok=True)
    for r in rows:
        if won(r) or not r.get("replay"):
            continue
        parts = r["replay"].split(" --scenario ")
        script = parts[1].split(" --out ")[0].strip("'")
        name = f"seed-{r['seed']}-level-{r['level']}-try-{r['try']}.json"
        shutil.copyfile(script, os.path.join(to, name))
        rel = os.path.relpath(os.path.join(to, name), repo)
        r["replay"] = f"build/release/src/app/busload --scenario {rel} --out /tmp/{name[:-5]}.dump.json"


def write_raw(results, meta, rows, out):
    """The run's results.json and results.csv beside the report, with the replay commands as rewritten."""
    with open(os.path.join(out, "results.json"), "w") as f:
        json.dump({"meta": meta, "rows": rows}, f, indent=1)
        f.write("\n")
    commands = {(str(r["seed"]), str(r["level"]), str(r["try"])): r["replay"] for r in rows}
    source = os.path.join(os.path.dirname(os.path.abspath(results)), "results.csv")
    with open(source, newline="") as f:
        table = list(csv.DictReader(f))
        columns = list(table[0].keys()) if table else []
    with open(os.path.join(out, "results.csv"), "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=columns, lineterminator="\n")
        w.writeheader()
        for line in table:
            line["replay"] = commands.get((line["seed"], line["level"], line["try"]), line["replay"])
            w.writerow(line)


def report(args):
    meta, rows = load(args.results)
    os.makedirs(args.out, exist_ok=True)
    if args.replays_to:
        copy_replays(rows, args.replays_to, args.repo or os.getcwd())
        write_raw(args.results, meta, rows, args.out)
    pics = pictures(rows, args.out)
    seeds = sorted({r["seed"] for r in rows})
    results = defaultdict(int)
    for r in rows:
        results[r["result"]] += 1
    summary = ", ".join(f"{n} {k}" for k, n in sorted(results.items()))
    run = ""
    if meta:
        run = (f"<p>Seeds {meta['seeds'][0]} to {meta['seeds'][1]}, levels {meta['levels'][0]} to {meta['levels'][1]}, "
               f"up to {meta['retries']} retries, a stall after {meta['stall_seconds']:.0f} game seconds without a pick-up "
               f"or delivery; upgrades {'bought' if meta['buy_upgrades'] else 'not bought'}, mission rewards "
               f"{'collected' if meta['collect_missions'] else 'left'}; economy "
               f"{'as in the content' if not meta.get('economy') else html.escape(json.dumps(meta['economy']['values']))}. "
               f"Played in {meta['wall_seconds'] / 60:.1f} minutes with {meta['jobs']} processes on {meta['cores']} cores.</p>")
    # The findings come first, each linked to the section that shows it.
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import findings
    found = findings.findings(rows)
    items = "".join(f"<li>{html.escape(f['text'])} (<a href='#{findings.SHOWN_IN[f['rule']]}'>see</a>)</li>"
                    for f in found)
    body = [f"<html><head><meta charset='utf-8'><title>{html.escape(args.title)}</title>{STYLE}</head><body>",
            f"<h1>{html.escape(args.title)}</h1>", run,
            f"<p>{len(seeds)} seeds, {len(rows)} tries: {summary}.</p>",
            "<h2 id='findings'>Findings</h2>", f"<ul>{items}</ul>" if items else "<p>None.</p>",
            "<h2 id='per-level'>Per level</h2>", level_table(rows)]
    for title, png in pics:
        body.append(f"<h2 id='{os.path.splitext(png)[0]}'>{title}</h2><img src='{png}' alt='{title}'>")
    body += ["<h2>Tries not won</h2>", failure_table(rows), "</body></html>"]
    with open(os.path.join(args.out, "index.html"), "w") as f:
        f.write("\n".join(body) + "\n")


def compare(args):
    (ma, ra), (mb, rb) = load(args.compare[0]), load(args.compare[1])
    na, nb = args.names or ["A", "B"]
    os.makedirs(args.out, exist_ok=True)
    levels = sorted(set(levels_of(ra)) | set(levels_of(rb)))
    x = range(len(levels))
    pics = []

    def medians(rows, key):
        ws = by_level(rows, won)
        return [median([key(r) for r in ws.get(l, [])]) for l in levels]

    for name, key, ylabel in [("time_to_win", lambda r: r["game_time"], "median game seconds to win"),
                              ("cash", lambda r: r["cash_end"], "median cash after the level"),
                              ("deliveries_per_minute", per_minute, "median deliveries per minute")]:
        fig, ax = plt.subplots(figsize=(11, 4))
        ax.bar([i - 0.2 for i in x], medians(ra, key), width=0.4, label=na)
        ax.bar([i + 0.2 for i in x], medians(rb, key), width=0.4, label=nb)
        ax.set_xticks(list(x))
        ax.set_xticklabels([str(l) for l in levels])
        ax.set_xlabel("level")
        ax.set_ylabel(ylabel)
        ax.legend()
        ax.grid(axis="y", alpha=0.3)
        pics.append((ylabel, save(fig, args.out, f"compare_{name}.png")))

    def row(rows, l):
        rs = [r for r in rows if r["level"] == l]
        ws = [r for r in rs if won(r)]
        return (len({r["seed"] for r in rs}), sum(1 for r in ws if r["try"] == 1),
                median([r["game_time"] for r in ws]), median([r["cash_end"] for r in ws]),
                sum(1 for r in rs if not won(r)))

    head = "".join(f"<th>{h}</th>" for h in ["level", f"{na}: won first try", f"{nb}: won first try",
                                              f"{na}: median time", f"{nb}: median time", "time change",
                                              f"{na}: median cash", f"{nb}: median cash",
                                              f"{na}: tries lost", f"{nb}: tries lost"])
    lines = [f"<table><tr>{head}</tr>"]
    for l in levels:
        a, b = row(ra, l), row(rb, l)
        change = f"{100 * (b[2] - a[2]) / a[2]:+.0f}%" if a[2] and a[2] == a[2] and b[2] == b[2] else "-"
        cells = [l, f"{a[1]}/{a[0]}", f"{b[1]}/{b[0]}", f"{a[2]:.0f}", f"{b[2]:.0f}", change, f"{a[3]:.0f}",
                 f"{b[3]:.0f}", a[4], b[4]]
        lines.append("<tr>" + "".join(f"<td>{c}</td>" for c in cells) + "</tr>")
    lines.append("</table>")

    def describe(meta, name):
        eco = meta.get("economy") if meta else None
        return f"<p><b>{html.escape(name)}</b>: economy " + (
            html.escape(json.dumps(eco["values"])) if eco else "as in the content") + "</p>"

    body = [f"<html><head><meta charset='utf-8'><title>Balance: {html.escape(na)} and {html.escape(nb)}</title>{STYLE}",
            f"</head><body><h1>Balance: {html.escape(na)} and {html.escape(nb)} side by side</h1>",
            describe(ma, na), describe(mb, nb), "\n".join(lines)]
    for title, png in pics:
        body.append(f"<h2>{title}</h2><img src='{png}' alt='{title}'>")
    body.append("</body></html>")
    with open(os.path.join(args.out, "index.html"), "w") as f:
        f.write("\n".join(body) + "\n")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("results", nargs="?")
    p.add_argument("--out", required=True)
    p.add_argument("--title", default="Busload balance report")
    p.add_argument("--compare", nargs=2, metavar=("A", "B"))
    p.add_argument("--names", nargs=2)
    p.add_argument("--replays-to")
    p.add_argument("--repo")
    args = p.parse_args()
    if args.compare:
        compare(args)
    elif args.results:
        report(args)
    else:
        p.error("give RESULTS.json or --compare A B")


if __name__ == "__main__":
    main()
