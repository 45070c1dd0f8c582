// SPDX-License-Identifier: MIT
// DuckDB as a baseline for the report's statement, never part of the product: run-bench.sh
// installs it from npm into build/duckdb and runs this script before bench_ven111query, which
// reads what it wrote and prints the report statement's time against it.
//
// node bench/duckdb-baseline.mjs MODULES ERPDB DATABASE MONTHS RUNS RESULTS
//   MODULES   the folder holding node_modules/@duckdb/node-api
//   ERPDB     build/bin/erpdb, which copies the tables out of DATABASE (tab-separated)
//   DATABASE  a demo database of the embedded server
//   MONTHS    the period: the last MONTHS months of invoicing, as bench_ven111query --months
//   RUNS      timed runs; their medians are written
//   RESULTS   a file that gets one JSON line for DATABASE and MONTHS
//
// The statement is bench_ven111query's baseline (the report statement written by hand in plain
// SQL), printed by `bench_ven111query --print-baseline`, with the parameters written in as
// literals. DuckDB runs it on one thread, in a database file made once from DATABASE's tables
// (build/duckdb/NAME.duckdb, made again when DATABASE changes).
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const [modules, erpdb, database, monthsText, runsText, results] = process.argv.slice(2);
if (!results) {
  console.error('usage: node duckdb-baseline.mjs MODULES ERPDB DATABASE MONTHS RUNS RESULTS');
  process.exit(2);
}
const months = Number(monthsText);
const runs = Number(runsText);
const duckdb = createRequire(path.resolve(modules) + '/')('@duckdb/node-api');

const bench = path.join(path.dirname(erpdb), 'bench_ven111query');
const baseline = execFileSync(bench, ['--print-baseline'], { encoding: 'utf8' });
const tables = [...new Set([...baseline.matchAll(/"(KAVRA\w*\.\w+)"/g)].map((m) => m[1]))];

const name = path.basename(database).replace(/\.db$/, '');
const file = path.join(modules, `${name}.duckdb`);
const stamp = `${fs.statSync(database).size} ${fs.statSync(database).mtimeMs}`;
const stampFile = `${file}.stamp`;

// The tables copied once into a DuckDB file: each read out through erpdb as the administrator
// and loaded with its column types as DuckDB reads them from every row.
async function makeDatabase() {
  fs.rmSync(file, { force: true });
  fs.rmSync(`${file}.wal`, { force: true });
  const instance = await duckdb.DuckDBInstance.create(file);
  const connection = await instance.connect();
  for (const table of tables) {
    const tsv = path.join(modules, `${table}.tsv`);
    const out = fs.openSync(tsv, 'w');
    const done = spawnSync(erpdb, ['sql', database, '--admin'], {
      input: `select * from ${table.toLowerCase()};\n`,
      stdio: ['pipe', out, 'inherit'],
      maxBuffer: 1 << 30,
    });
    fs.closeSync(out);
    if (done.status !== 0) throw new Error(`erpdb could not read ${table}`);
    await connection.run(
      `CREATE TABLE "${table}" AS SELECT * FROM read_csv('${tsv}', delim = '\t', header = true, ` +
        `quote = '', escape = '', nullstr = '', sample_size = -1)`,
    );
    fs.rmSync(tsv);
  }
  connection.closeSync();
  instance.closeSync();
  fs.writeFileSync(stampFile, stamp);
}

if (!fs.existsSync(file) || fs.readFileSync(stampFile, 'utf8') !== stamp) {
  const started = Date.now();
  await makeDatabase();
  console.log(`DuckDB copy of ${name} made in ${((Date.now() - started) / 1000).toFixed(1)} s`);
}

const instance = await duckdb.DuckDBInstance.create(file, { threads: '1', access_mode: 'READ_ONLY' });
const connection = await instance.connect();
const one = async (sql) => (await connection.runAndReadAll(sql)).getRowsJS()[0];
const [version] = await one('SELECT version()');

// The period bench_ven111query takes: the last invoicing date of an invoice item and the same
// day MONTHS months before (the month's last day where that month is shorter).
const [last, first] = await one(
  `SELECT strftime(max(pd.DATA_FATURAMENTO), '%Y-%m-%d'),
          strftime(max(pd.DATA_FATURAMENTO) - INTERVAL ${months} MONTH, '%Y-%m-%d')
     FROM "KAVRA_VEN.ITEM_SAIDA_PRODUTO" isp
     JOIN "KAVRA_MAT.NOTA_SAIDA" ns ON ns.SEQUENCIAL_NOTA_SAIDA = isp.SEQUENCIAL_NOTA_SAIDA
     JOIN "KAVRA_VEN.PEDIDO" pd ON pd.SEQUENCIAL_PEDIDO = ns.SEQUENCIAL_PEDIDO`,
);
const values = { 1: '1', 2: '0', 3: `TIMESTAMP '${first} 00:00:00'`, 4: `TIMESTAMP '${last} 00:00:00'`, 5: "'DEMO'" };
// SQLite's CAST of a text that is not a number is 0; DuckDB's TRY_CAST gives Null instead of
// an error, and the order of such rows is all it changes.
const sql = baseline.replace(/\?(\d)/g, (_, n) => values[n]).replace(/\bCAST\(/g, 'TRY_CAST(');

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const wall = [];
const cpu = [];
let rows = [];
for (let i = 0; i < runs; ++i) {
  const cpuBefore = process.cpuUsage();
  const started = process.hrtime.bigint();
  rows = (await connection.runAndReadAll(sql)).getRowsJS();
  wall.push(Number(process.hrtime.bigint() - started) / 1e6);
  const used = process.cpuUsage(cpuBefore);
  cpu.push((used.user + used.system) / 1000);
}
// The total of every numeric column (Null for a column of texts), as the report's are compared.
const totals = (rows[0] ?? []).map((_, c) =>
  rows.every((r) => r[c] === null || typeof r[c] === 'number' || typeof r[c] === 'bigint')
    ? rows.reduce((sum, r) => sum + Number(r[c] ?? 0), 0)
    : null,
);
const result = { database: name, months, first, last, version, ms: median(wall), cpuMs: median(cpu), rows: rows.length, totals };
fs.appendFileSync(results, JSON.stringify(result) + '\n');
console.log(
  `DuckDB ${version}, one thread, ${name} from ${first} to ${last}: ${result.ms.toFixed(1)} ms ` +
    `(CPU ${result.cpuMs.toFixed(1)} ms), ${result.rows} rows (medians of ${runs})`,
);
connection.closeSync();
instance.closeSync();
