#!/usr/bin/env python3
# Times each test file's compile on one core of its own, as the build tree
# compiles it (its compile_commands.json, its precompiled header), slowest
# first. Usage: python3 scripts/test-compile-times.py BUILD_TREE CORES
#   e.g. python3 scripts/test-compile-times.py build/windows 2,3,4,5
import concurrent.futures as cf
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

tree = sys.argv[1]
cores = [int(c) for c in sys.argv[2].split(',')]
cmds = []
for e in json.load(open(os.path.join(tree, 'compile_commands.json'))):
    f = e['file']
    if '/tests/' in f and f.endswith('.cpp'):
        cmds.append(('tests/' + f.split('/tests/', 1)[1], e['command'], e['directory']))
free = list(cores)
tmp = tempfile.mkdtemp()
lock = threading.Lock()
def run(item):
    name, cmd, d = item
    with lock:
        core = free.pop()
    out = os.path.join(tmp, f'core-{core}.o')
    parts = cmd.split(' -o ', 1)
    rest = parts[1].split(' ', 1)
    c = parts[0] + ' -o ' + out + ' ' + rest[1]
    t = time.time()
    subprocess.run(['taskset', '-c', str(core), 'sh', '-c', c], cwd=d, check=True)
    dt = time.time() - t
    with lock:
        free.append(core)
    return name, dt
with cf.ThreadPoolExecutor(len(cores)) as ex:
    res = list(ex.map(run, cmds))
shutil.rmtree(tmp)
for name, dt in sorted(res, key=lambda r: -r[1]):
    print(f"{dt:6.1f} s  {name}")
