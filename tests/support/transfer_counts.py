# Independent reader of a transfer file for the tests: recovers the entity counts and checks
# the coefficients of the first field against u = x^2 + y^2 at the nodes (linear basis, whose
# coefficients are the nodal values). Prints "nodes=N cells=C meshdof=D maxerr=E".
import re
import sys

text = open(sys.argv[1]).read()
text = re.sub(r"\{[^}]*\}", " ", text)  # comment blocks
lines = text.splitlines()
counts = {}
pos = {}
node_cof = {}
values = {}
block = None
for line in lines:
    words = line.split()
    if len(words) >= 2 and words[0].lstrip("-").isdigit() and words[1].isalpha() and words[1].isupper():
        block = words[1]
        counts[block] = int(words[0])
        continue
    if block == "NODES" and words:
        n = int(words[0])
        pos[n] = (float(words[1]), float(words[2]))
        node_cof[n] = int(words[5])
    elif block == "COEFFICIENTS" and words:
        values[int(words[0])] = float(words[1])
err = 0.0
for n, (x, y) in pos.items():
    c = node_cof[n]
    if c in values:
        err = max(err, abs(values[c] - (x * x + y * y)))
print("nodes=%d cells=%d meshdof=%d maxerr=%g" % (counts.get("NODES", -1), counts.get("CELLS", -1),
                                                 counts.get("MESHDOF", -1), err))
