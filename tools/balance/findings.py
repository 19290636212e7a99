#!/usr/bin/env python3
"""Findings in words from balance results: each rule reads the rows (one per try, as
balance writes them) and states what it found as a sentence with its numbers. The thresholds are
the constants below; docs/balance.md explains them.

  findings.py RESULTS.json [RESULTS.json ...]      one file per profile (or one with them all)
  findings.py ... --json                           the findings as JSON: [{"rule", "profile", "text"}]
  findings.py ... --table                          per profile and level: first-try wins, retries,
                                                   time to win, losses by cause as shares, stars

Only the standard library is used, so the rules run (and are tested) without matplotlib.
"""
import json
import statistics
import sys

# The thresholds of the rules.
FIRST_TRY_LOW = 0.5        # a first-try win rate below this is a finding
RIVAL_SHARE_MATTERS = 0.05  # rivals matter on a level where they deliver at least this share


def by_profile(rows):
    out = {}
    for r in rows:
        out.setdefault(r.get("profile") or "expert", []).append(r)
    return out


def quartiles(values):
    v = sorted(values)
    if len(v) == 1:
        return v[0], v[0]
    q = statistics.quantiles(v, n=4, method="inclusive")
    return q[0], q[2]


def levels_of(rows):
    return sorted({r["level"] for r in rows})


def first_try_rates(rows):
    """level -> (wins on the first try, first tries)."""
    out = {}
    for r in rows:
        if r.get("try", 1) != 1:
            continue
        won, n = out.get(r["level"], (0, 0))
        out[r["level"]] = (won + (r["result"] == "won"), n + 1)
    return out


def rule_first_try(profile, rows):
    found = []
    for level, (won, n) in sorted(first_try_rates(rows).items()):
        if n and won / n < FIRST_TRY_LOW:
            found.append(f"{profile} wins level {level} on the first try in {won} of {n} seeds ({100 * won / n:.0f} %), "
                         f"below {100 * FIRST_TRY_LOW:.0f} %.")
    return found


def rule_cash_outruns_prices(profile, rows):
    """The first level from which, on every level to the last, the median cash after the level's
    won try is above every next upgrade price (medians over the seeds)."""
    won = [r for r in rows if r["result"] == "won"]
    per_level = {}
    for level in levels_of(won):
        rs = [r for r in won if r["level"] == level]
        cash = statistics.median(r["cash_end"] for r in rs)
        top = max(statistics.median(r[k] for r in rs)
                  for k in ("next_price_capacity", "next_price_speed", "next_price_earnings"))
        per_level[level] = (cash, top)
    levels = sorted(per_level)
    start = None
    for level in reversed(levels):
        cash, top = per_level[level]
        if cash <= top:
            break
        start = level
    if start is None:
        return []
    cash_last, top_last = per_level[levels[-1]]
    return [f"{profile}: from level {start} the median cash after a level is above every next upgrade price "
            f"(level {levels[-1]}: cash {cash_last:.0f} against at most {top_last:.0f}, {cash_last / max(top_last, 1):.1f} times)."]


def rule_steps(profile, rows):
    """Levels clearly easier or harder than the one before, by the time to win: the level's
    quartiles over the seeds lie wholly below (easier) or above (harder) the level before's."""
    won = [r for r in rows if r["result"] == "won"]
    times = {}
    for r in won:
        times.setdefault(r["level"], []).append(r["game_time"])
    found = []
    levels = sorted(times)
    for prev, level in zip(levels, levels[1:]):
        if level != prev + 1:
            continue
        (p25, p75), (q25, q75) = quartiles(times[prev]), quartiles(times[level])
        mp, mq = statistics.median(times[prev]), statistics.median(times[level])
        if q75 < p25:
            found.append(f"{profile}: level {level} is easier than level {prev} (median time to win {mq:.0f} s against {mp:.0f} s).")
        elif q25 > p75:
            found.append(f"{profile}: level {level} is harder than level {prev} (median time to win {mq:.0f} s against {mp:.0f} s).")
    return found


def rule_main_cause(profile, rows):
    lost = [r for r in rows if r["result"] != "won"]
    if not lost:
        return []
    causes = {}
    for r in lost:
        causes[r["result"]] = causes.get(r["result"], 0) + 1
    cause, n = max(sorted(causes.items()), key=lambda kv: kv[1])
    return [f"{profile}: {cause} ends most tries not won: {n} of {len(lost)} ({100 * n / len(lost):.0f} %), "
            f"{100 * n / len(rows):.0f} % of all {len(rows)} tries."]


def rule_never_matter(profile, rows):
    found = []
    if not any(r["result"] in ("lost_wreck", "lost_stars") for r in rows) and max((r["stars"] for r in rows), default=0) < 3:
        found.append(f"{profile}: the police never matter: no try was lost to them and none reached three stars "
                     f"({len(rows)} tries).")
    share = {}
    for r in rows:
        mine, theirs = share.get(r["level"], (0, 0))
        share[r["level"]] = (mine + r["deliveries"], theirs + r["rival_deliveries"])
    top = max(((t / (m + t)) if m + t else 0.0) for m, t in share.values()) if share else 0.0
    if top < RIVAL_SHARE_MATTERS and not any(r["passengers_lost_in_clashes"] for r in rows):
        found.append(f"{profile}: the rivals never matter: they deliver at most {100 * top:.0f} % of a level's "
                     f"passengers and take none from the bus.")
    return found


# Where a finding of each rule shows in the report (the anchors of its sections).
SHOWN_IN = {"first_try": "per-level", "cash": "cash", "steps": "time_to_win", "cause": "losses", "never": "stars"}

CAUSES = ["lost_wreck", "lost_stars", "stalled", "timeout"]


def profile_table(rows):
    """Markdown: per profile and level, the first-try win rate over the seeds that played it, the
    retries per seed (tries after the first), the median time to win, each cause's share of the
    level's tries, and the most stars reached."""
    head = ["profile", "level", "first-try wins", "retries per seed", "median time to win (s)"] + \
           [f"{c} (share of tries)" for c in CAUSES] + ["most stars"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for profile, rs in by_profile(rows).items():
        rates = first_try_rates(rs)
        for level in levels_of(rs):
            lr = [r for r in rs if r["level"] == level]
            won, n = rates.get(level, (0, 0))
            seeds = len({r["seed"] for r in lr})
            times = [r["game_time"] for r in lr if r["result"] == "won"]
            cells = [profile, str(level), f"{won}/{n} ({100 * won / n:.0f} %)" if n else "-",
                     f"{(len(lr) - seeds) / seeds:.2f}", f"{statistics.median(times):.0f}" if times else "-"]
            cells += [f"{sum(r['result'] == c for r in lr) / len(lr):.2f}" for c in CAUSES]
            cells.append(str(max(r["stars"] for r in lr)))
            lines.append("| " + " | ".join(cells) + " |")
    return "\n".join(lines)


RULES = [("first_try", rule_first_try), ("cash", rule_cash_outruns_prices), ("steps", rule_steps),
         ("cause", rule_main_cause), ("never", rule_never_matter)]


def findings(rows):
    out = []
    for profile, rs in by_profile(rows).items():
        for name, rule in RULES:
            out += [{"rule": name, "profile": profile, "text": t} for t in rule(profile, rs)]
    return out


def main(argv):
    files = [a for a in argv if not a.startswith("--")]
    if not files:
        print(__doc__, file=sys.stderr)
        return 2
    rows = []
    for f in files:
        try:
            with open(f, encoding="utf-8") as fh:
                data = json.load(fh)
        except (OSError, ValueError) as e:
            print(f"findings: {f}: {e}", file=sys.stderr)
            return 2
        rows += data.get("rows", []) if isinstance(data, dict) else []
    found = findings(rows)
    if "--table" in argv:
        print(profile_table(rows))
    elif "--json" in argv:
        print(json.dumps(found, indent=1))
    else:
        for f in found:
            print("- " + f["text"])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
