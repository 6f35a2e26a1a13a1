#!/usr/bin/env python3
# Counts the failure conventions of the function declarations and definitions in src/*/*.h and
# src/*/*.cpp (file-local functions included): the result type (TResult, TValueOr), an error
# text out-parameter (with a bool or another return), a bare bool from a save/write/open/...
# function, result structs (T...Result, T...Check), std::optional. A rough reading by pattern,
# a measuring aid, not a check; -v lists each function.
import collections, glob, os, re, sys

args = [a for a in sys.argv[1:] if a != '-v']
os.chdir(args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
FUNCTION = re.compile(
    r'(?:^|\n)\s*(?:\[\[nodiscard\]\]\s*)?(?:static\s+|virtual\s+|inline\s+)?([\w:<>,\s\*&]+?)\s+'
    r'([\w:]+)\s*\(((?:[^;{}()]|\([^()]*\)|\{\})*?)\)\s*(?:const\s*)?(?:override\s*)?[;{]')
# Verbs of operations that can fail for reasons outside the program (disk, network, database).
CAN_FAIL = re.compile(r'(?:^|::)(Save|Write|Store|Open|Load|Copy|Create|Delete|Remove|Rename|Move|'
                      r'Unpack|Send|Upload|Download|Install|Restore|Backup|Export|Import|Commit)\w*$')
OUT_PARAMETER = re.compile(r'string&\s*(error\w*|message|why|reason)\b', re.I)


def kind_of(ret, name, params):
    if re.search(r'\bTResult\b|\bTValueOr<', ret): return 'result type'
    if re.search(r'\bbool\b', ret) and OUT_PARAMETER.search(params):
        return 'bool + error text out-parameter'
    if re.search(r'string&\s*(error\w*)\b', params, re.I):
        return 'error text out-parameter (other return)'
    if ret == 'bool' and CAN_FAIL.search(name): return 'bare bool from a save/write/open'
    if re.search(r'\bT\w*(Result|Check)\b', ret): return 'result struct'
    if re.search(r'\boptional<', ret): return 'optional'
    return None


kinds = collections.Counter(); where = collections.defaultdict(list); seen = set()
for p in sorted(glob.glob('src/*/*.h') + glob.glob('src/*/*.cpp')):
    text = re.sub(r'//[^\n]*', '', open(p).read())
    for m in FUNCTION.finditer(text):
        ret, name, params = m.group(1).strip(), m.group(2), m.group(3)
        if ret in ('return', 'else', 'new', 'delete', 'case') or name in ('if', 'for', 'while', 'switch'):
            continue
        ret = re.sub(r'^(?:static|inline|virtual|constexpr)\s+', '', ret.replace('std::', ''))
        kind = kind_of(ret, name, params)
        if not kind: continue
        # a declaration in a header and its definition in the .cpp are one function
        key = (os.path.dirname(p), name.split('::')[-1], re.sub(r'\s+', '', params))
        if key in seen: continue
        seen.add(key)
        kinds[kind] += 1; where[kind].append('%s: %s %s' % (p, ret, name))
for k, n in kinds.most_common(): print('%-45s %d' % (k, n))
if '-v' in sys.argv:
    for k in where:
        print('==', k); print('\n'.join(where[k]))
