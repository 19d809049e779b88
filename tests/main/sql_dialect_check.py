# Parses statements with sqlglot in the dialect each names. Input: a JSON file holding a
# list of {"dialect": "<sqlglot dialect, '' = generic>", "sql": "..."}. Output: one JSON
# line per statement the parser rejects, {"index": n, "error": "..."}, and exit code 0;
# exit code 2 when sqlglot cannot be loaded.
import json
import sys

try:
    import sqlglot
    from sqlglot.errors import ErrorLevel
except ImportError as e:
    print(f"sqlglot not available: {e}", file=sys.stderr)
    sys.exit(2)

with open(sys.argv[1], encoding="utf-8") as f:
    statements = json.load(f)

for i, s in enumerate(statements):
    try:
        trees = sqlglot.parse(s["sql"], read=s["dialect"] or None, error_level=ErrorLevel.RAISE)
        if len([t for t in trees if t is not None]) != 1:
            raise ValueError(f"{len(trees)} statements where one was sent")
    except Exception as e:  # ParseError, TokenError and whatever else the parser throws
        print(json.dumps({"index": i, "error": f"{type(e).__name__}: {e}"}, ensure_ascii=False))
