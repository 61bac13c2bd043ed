import { randomInt } from "node:crypto";
import { setTimeout as sleep } from "node:timers/promises";
import type { SshServer } from "../support";
import type { Fault } from "./faults";
import { isExcusable, unlessHung } from "./findings";
import { type Cargo, Seat, type Stage } from "./seat";

const CALM_MS = 15_000;
const AFTERMATH_MS = 4000;
const LONGEST_PAUSE_MS = 2000;

/** Opens a session for each cargo, works in all of them before, during and after one fault, and closes them. */
export class Round {
  succeeded = 0;
  excused = 0;
  private errorsExpected = false;
  private over = false;

  static async run(stage: Stage, cargoes: Cargo[], server: SshServer, fault: Fault): Promise<Round> {
    const round = new Round();
    const opening = cargoes.map((cargo, index) => Seat.open(stage, cargo, index % 2 ? "local" : "remote"));
    const seats = await unlessHung("the sessions to open", Promise.all(opening));
    const closeSessions = () => unlessHung("the sessions to close", Promise.all(seats.map((seat) => seat.close())));
    const work = seats.map((seat, index) => round.work(seat, index));
    await Promise.all([...work, round.disturb(fault, server, closeSessions)]);
    await closeSessions();
    return round;
  }

  private async disturb(fault: Fault, server: SshServer, closeSessions: () => Promise<unknown>): Promise<void> {
    await sleep(CALM_MS);
    this.errorsExpected = !fault.harmless;
    await fault.strike(server, closeSessions);
    await sleep(AFTERMATH_MS);
    this.over = true;
  }

  private async work(seat: Seat, firstTurn: number): Promise<void> {
    const activities = Object.entries(seat.activities);
    for (let turn = firstTurn; !this.over; turn++) {
      const [name, activity] = activities[turn % activities.length];
      try {
        await unlessHung(`the ${name} to answer`, activity());
        this.succeeded++;
      } catch (error) {
        if (!this.errorsExpected || !isExcusable(error)) throw error;
        this.excused++;
      }
      await sleep(randomInt(LONGEST_PAUSE_MS));
    }
  }
}
