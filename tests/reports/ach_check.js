// Reads a direct deposit file back with a NACHA parser this project does not
// write (@midlandsbank/node-nacha, installed by tools/setup.sh test) and
// checks it by that parser's own record layouts:
//   node ach_check.js FILE ENTRIES CREDITS DEBITS
// every field of every record matches the parser's pattern for it; the
// batch and file controls equal what the parser's calculator makes of the
// parsed entries; the counts and totals are the ones expected; and the
// parser's formatter writes the records back unchanged.
// Exit 0: all good; 1: a difference (printed); 77: the parser is missing.
'use strict';
const fs = require('fs');

let nacha, formats, calculate;
try {
  nacha = require('@midlandsbank/node-nacha');
  formats = require('@midlandsbank/node-nacha/lib/transforms/formats');
  calculate = require('@midlandsbank/node-nacha/lib/api/calculate');
} catch (e) {
  console.log('the NACHA parser is not installed (tools/setup.sh test): ' + e.message);
  process.exit(77);
}

const [file, wantEntries, wantCredits, wantDebits] = process.argv.slice(2);
const text = fs.readFileSync(file, 'latin1');
const problems = [];
const fail = (what) => problems.push(what);

const records = text.split('\r\n');
if (records.pop() !== '') fail('the file does not end with CR LF');
const nines = '9'.repeat(94);

// Each field of each record against the parser's layout.
records.forEach((rec, i) => {
  const n = i + 1;
  if (rec.length !== 94) fail(`record ${n}: ${rec.length} characters`);
  if (rec === nines) return;
  const layout = { 1: formats.fileHeader, 5: formats.batchHeader, 6: formats.PPD.entry, 8: formats.batchFooter,
                   9: formats.fileFooter }[rec[0]];
  if (!layout) return fail(`record ${n}: type ${rec[0]}`);
  let at = 0;
  for (const f of layout.fields) {
    const raw = rec.slice(at, at + f.length);
    at += f.length;
    if (f.optional && raw.trim() === '') continue;
    if (f.numeric && !/^\d+$/.test(raw)) fail(`record ${n}, ${f.name}: "${raw}" is not digits`);
    if (f.pattern instanceof RegExp && !f.pattern.test(raw)) fail(`record ${n}, ${f.name}: "${raw}"`);
  }
  if (at !== 94) fail(`record ${n}: the parser's layout has ${at} columns`);
});

const ach = nacha.from(text).data;
const batches = ach.batches || [];
if (batches.length !== 1) fail(`${batches.length} batches`);
const batch = batches[0] || { entries: [], footer: {} };
if (batch.entryClassCode !== 'PPD') fail(`entry class ${batch.entryClassCode}`);
if (batch.description !== 'PAYROLL') fail(`description ${batch.description}`);

const sums = calculate({ ach });
const same = (what, got, want) => {
  if (Number(got) !== Number(want)) fail(`${what}: ${got}, want ${want}`);
};
for (const k of ['entryAndAddendaCount', 'entryHash', 'totalDebit', 'totalCredit']) {
  same(`batch control ${k}`, batch.footer[k], sums.batchFooters[0][k]);
  same(`file control ${k}`, ach.file.footer[k], sums.footer[k]);
}
same('file control batchCount', ach.file.footer.batchCount, sums.footer.batchCount);
same('file control blockCount', ach.file.footer.blockCount, sums.footer.blockCount);
same('records', records.length, sums.footer.blockCount * 10);
same('entries', batch.entries.length, wantEntries);
same('credits', ach.file.footer.totalCredit, wantCredits);
same('debits', ach.file.footer.totalDebit, wantDebits);

// Written back by the parser's formatter: the same records.
const back = nacha.from(text).to('ach').split('\n').filter((r) => r !== nines);
const ours = records.filter((r) => r !== nines);
if (back.length !== ours.length) fail(`written back: ${back.length} records, ours ${ours.length}`);
ours.forEach((r, i) => {
  if (back[i] !== r) fail(`written back, record ${i + 1}:\n  ${back[i]}\n  ${r}`);
});

if (problems.length) {
  console.log(problems.join('\n'));
  process.exit(1);
}
console.log(`${file}: ${batch.entries.length} entries, credits ${ach.file.footer.totalCredit}, debits ` +
            `${ach.file.footer.totalDebit}: read back without a difference`);
