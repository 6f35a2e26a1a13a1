#!/usr/bin/env python3
# Counts the failure conventions of the function declarations in src/*/*.h: the result type
# (TResult, TValueOr), bool with an error text out-parameter, result structs (T...Result,
# T...Check), std::optional. A rough reading by pattern, a measuring aid, not a check; -v lists
# each declaration.
import collections, glob, os, re, sys

args = [a for a in sys.argv[1:] if a != '-v']
os.chdir(args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
kinds = collections.Counter(); where = collections.defaultdict(list)
for p in sorted(glob.glob('src/*/*.h')):
    text = open(p).read()
    text = re.sub(r'//[^\n]*', '', text)
    # declarations: return type, name, parameter list up to ';' or '{'
    for m in re.finditer(r'(?:^|\n)\s*(?:\[\[nodiscard\]\]\s*)?(?:static\s+|virtual\s+|inline\s+)?([\w:<>,\s\*&]+?)\s+(\w+)\s*\(((?:[^;{}]|\{\})*?)\)\s*(?:const\s*)?(?:override\s*)?[;{]', text):
        ret, name, params = m.group(1).strip(), m.group(2), m.group(3)
        if ret in ('return', 'else', 'new', 'delete') or name in ('if', 'for', 'while', 'switch'): continue
        ret = ret.replace('std::', '')
        kind = None
        if re.search(r'\bTResult\b|\bTValueOr<', ret): kind = 'result type'
        elif re.search(r'\bbool\b', ret) and re.search(r'string&\s*(error\w*|message|why|reason)\b', params, re.I): kind = 'bool + error text out-parameter'
        elif re.search(r'string&\s*(error\w*)\b', params, re.I): kind = 'error text out-parameter (other return)'
        elif re.search(r'\bT\w*(Result|Check)\b', ret): kind = 'result struct'
        elif re.search(r'\boptional<', ret): kind = 'optional'
        if kind:
            kinds[kind] += 1; where[kind].append('%s: %s %s' % (p, ret, name))
for k, n in kinds.most_common(): print('%-45s %d' % (k, n))
if '-v' in sys.argv:
    for k in where:
        print('==', k); print('\n'.join(where[k]))
