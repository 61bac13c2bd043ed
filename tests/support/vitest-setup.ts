import { afterAll, beforeEach } from "vitest";
import { openScope } from "./cleanup";

afterAll(openScope());
beforeEach(({ onTestFinished }) => onTestFinished(openScope()));
