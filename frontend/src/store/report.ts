import { toast } from "sonner";

/** For `catch`: shows the failure as "<what>: <error>". */
export function reportAs(what: string): (error: unknown) => void {
  return (error) => {
    toast.error(`${what}: ${error}`);
  };
}

/** For `catch`, where a failed refresh just leaves the old values. */
export function keepOldValues(): void {}
